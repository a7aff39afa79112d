#include "DatabaseTarget.h"

#include "ProgramFolder.h"

#include <QDir>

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

} // namespace DatabaseTarget
