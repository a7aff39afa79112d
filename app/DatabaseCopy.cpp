/*
 * Takes a safety copy of a local database file into a folder under a name not yet taken, and can
 * later write it back over the file or remove it. The constructor decides whether anything is
 * kept: m_copy holds a path only once the whole copy is committed, and putBack, dropIfUnchanged
 * and drop do nothing while it is empty. Every write goes through SafeSave::Writer with the
 * private mode and takes effect only on its commit.
 */
#include "DatabaseCopy.h"

#include "DatabaseTarget.h"
#include "PlatformError.h"
#include "SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Copies source into the writer block by block; false on any failed read
// or write, and when the source ends before its size.
bool copyInto(const QString &source, SafeSave::Writer &target)
{
    QFile file(source);
    // The writer is opened only after the source has opened.
    if (!file.open(QIODevice::ReadOnly) || !target.open())
        return false;
    const qint64 size = file.size();
    qint64 copied = 0;
    // A zero-length source skips the loop and commits an empty copy.
    while (copied < size) {
        const QByteArray block = file.read(1 << 20);
        // An empty read before size bytes means the source shrank or failed; returning here leaves
        // the target uncommitted.
        if (block.isEmpty() || !target.write(block))
            return false;
        copied += block.size();
    }
    return target.commit();
}

// Whether two files hold the same bytes; false when either cannot be read.
bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Files of different sizes are answered at once, without reading either.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    for (;;) {
        const QByteArray block = first.read(1 << 20);
        if (block != second.read(1 << 20))
            return false;
        // Both reads came back empty together; that counts as equal only when both files are at
        // their ends.
        if (block.isEmpty())
            return first.atEnd() && second.atEnd();
    }
}

// A name in folder not yet taken, so that no earlier copy is overwritten.
QString freePath(const QDir &folder, const QString &name)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString path = folder.filePath(name);
    // Numbering starts at 2 and keeps inner dots: "a.b.gdb" taken gives "a.b-2.gdb", then
    // "a.b-3.gdb".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(info.completeBaseName() + u'-' + QString::number(n) + suffix);
    return path;
}

} // namespace

DatabaseCopy::DatabaseCopy(const QString &databaseFile, const QString &folder, const QDateTime &moment)
    : m_file(databaseFile)
{
    // A server target, or a path that is not a regular file, leaves m_copy empty, so isKept is
    // false.
    if (DatabaseTarget::isOnServer(databaseFile) || !QFileInfo(databaseFile).isFile())
        return;

    const QDir target(folder);
    // The name is picked before the folder is made; in a missing folder the first name is free.
    const QString path = freePath(target, copyName(databaseFile, moment));
    SafeSave::Writer copy(path, SafeSave::kPrivate);
    if (!QDir().mkpath(target.absolutePath()) || !copyInto(databaseFile, copy)) {
        throw PlatformError(QString::fromUtf8("현재 자료를 백업 폴더에 보관할 수 없어 작업을 하지 않았습니다.\n"
                                              "백업 폴더에 쓸 수 있는지, 디스크 공간이 충분한지 확인하시기 바랍니다."));
    }
    // Set only after a committed copy, so a failure leaves nothing kept.
    m_copy = path;
}

void DatabaseCopy::putBack() const
{
    if (m_copy.isEmpty())
        return;
    // The copy is only read, and m_copy is not cleared, so it stays for the user.
    SafeSave::Writer file(m_file, SafeSave::kPrivate);
    if (!copyInto(m_copy, file)) {
        throw PlatformError(QString::fromUtf8("작업 전의 자료를 되돌려 놓을 수 없습니다.\n"
                                              "백업 폴더의 %1 파일이 작업 전의 자료입니다.")
                                .arg(QFileInfo(m_copy).fileName()));
    }
}

bool DatabaseCopy::dropIfUnchanged()
{
    if (m_copy.isEmpty() || !sameBytes(m_file, m_copy))
        return false;
    drop();
    return true;
}

void DatabaseCopy::drop()
{
    // m_copy is cleared only when the removal succeeded, so copyPath still names a file that could
    // not be removed.
    if (!m_copy.isEmpty() && QFile::remove(m_copy))
        m_copy.clear();
}

QString DatabaseCopy::copyName(const QString &databaseFile, const QDateTime &moment)
{
    const QFileInfo info(databaseFile);
    QString name = info.completeBaseName() + moment.toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    // A name without suffix gets no trailing dot: "data" becomes "data-yyyyMMdd-HHmmss".
    if (!info.suffix().isEmpty())
        name += u'.' + info.suffix();
    return name;
}
