#include "TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempProgramFolder::TempProgramFolder()
{
    pointHomeHere();
}

TempProgramFolder::TempProgramFolder(const QString &parentFolder)
    : m_dir(parentFolder + QStringLiteral("/program-XXXXXX"))
{
    pointHomeHere();
}

void TempProgramFolder::pointHomeHere()
{
    m_hadPrevious = qEnvironmentVariableIsSet("PELVARO_HOME");
    m_previous = qgetenv("PELVARO_HOME");
    qputenv("PELVARO_HOME", QFile::encodeName(m_dir.path()));
}

TempProgramFolder::~TempProgramFolder()
{
    if (m_hadPrevious)
        qputenv("PELVARO_HOME", m_previous);
    else
        qunsetenv("PELVARO_HOME");
}

QString TempProgramFolder::path() const
{
    return m_dir.path() + u'/';
}

QString TempProgramFolder::buildProgramFolder()
{
    QString dir = qEnvironmentVariable("PELVARO_PROGRAM_DIR", QStringLiteral(PELVARO_PROGRAM_DIR));
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

bool TempProgramFolder::linkFromBuild(const QString &name) const
{
    const QString target = file(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::link(buildProgramFolder() + name, target);
}

bool TempProgramFolder::copyFromBuild(const QString &name) const
{
    const QString target = file(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(buildProgramFolder() + name, target))
        return false;
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

bool TempProgramFolder::copyDeliveredDatabase() const
{
    const QString pristine = QDir::cleanPath(buildProgramFolder() + QStringLiteral("../db/hAcunt.gdb"));
    const QString target = file(QStringLiteral("DbData/hAcunt.gdb"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(pristine, target))
        return false;
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}
