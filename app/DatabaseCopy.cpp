#include "DatabaseCopy.h"

#include "PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

DatabaseCopy::DatabaseCopy(const QString &databaseFile)
    : m_file(databaseFile)
{
    const QFileInfo info(databaseFile);
    if (!info.isFile())
        return;

    const QString failure = QStringLiteral("The database file could not be kept before the job: ") + databaseFile;
    QFile source(databaseFile);
    if (!source.open(QIODevice::ReadOnly))
        throw PlatformError(failure);
    QTemporaryFile copy(databaseFile + QStringLiteral(".XXXXXX.keep"));
    copy.setAutoRemove(false);
    if (!copy.open())
        throw PlatformError(failure);
    const QString copyName = copy.fileName();
    bool copied = true;
    while (copied && !source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        copied = !block.isEmpty() && copy.write(block) == block.size();
    }
    copied = copied && copy.flush();
    copy.close();
    if (!copied || QFileInfo(copyName).size() != info.size()) {
        QFile::remove(copyName);
        throw PlatformError(failure);
    }
    // Put back, the copy must be the file it was.
    QFile::setPermissions(copyName, info.permissions());
    m_copy = copyName;
}

DatabaseCopy::~DatabaseCopy()
{
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
}

void DatabaseCopy::putBack()
{
    if (m_copy.isEmpty())
        return;
    // One rename: the file is either the job's or the kept one, never half.
    if (std::rename(QFile::encodeName(m_copy).constData(), QFile::encodeName(m_file).constData()) != 0)
        throw PlatformError(QStringLiteral("The kept database file could not be put back: ") + m_copy);
    m_copy.clear();
}
