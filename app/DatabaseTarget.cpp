#include "DatabaseTarget.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace DatabaseTarget {

bool isOnServer(const QString &target)
{
    // The engine takes a ":" anywhere but at the start for the end of a
    // host name; only an absolute path may hold one as a folder's letter.
    return target.startsWith(QStringLiteral("\\\\"))
           || (target.indexOf(u':') > 0 && !target.startsWith(u'/'));
}

QString resolve(const QString &setting)
{
    const QString target = setting.trimmed();
    if (target.isEmpty())
        return programFile(QString::fromLatin1(kDelivered));
    if (isOnServer(target))
        return target;
    return QDir::cleanPath(QDir(programFolder()).absoluteFilePath(target));
}

void narrowToOwner(const QString &target)
{
    if (isOnServer(target))
        return;
    const QByteArray path = QFile::encodeName(target);
    struct stat status {};
    if (::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0)
        ::chmod(path.constData(), status.st_mode & 0700);
}

} // namespace DatabaseTarget
