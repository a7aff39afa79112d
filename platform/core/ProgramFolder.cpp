#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The executable's folder. Without an application object Qt cannot tell it
// and would answer the working folder, which must never stand in for it.
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace

QString programFolder()
{
    QString folder = qEnvironmentVariable("PELVARO_HOME");
    if (folder.isEmpty())
        folder = executableFolder();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString programFile(const QString &name)
{
    return programFolder() + name;
}
