#pragma once
// A small file system of its own for a test (a tmpfs mounted on a temporary
// folder), to be filled up so that writes meet a full disk the way they do
// in use. Mounting needs the right to mount (root, as the test command runs
// in CI); without it ready() is false and says why.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>

#include <cerrno>
#include <cstring>

class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 bytes = 256 * 1024)
    {
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_why = QStringLiteral("cannot mount a small file system: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool ready() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free block but roomLeft bytes, so that the next write of
    // data fails with "no space left" (with roomLeft, only after that much
    // has gone in: a short write); creating an empty file still works, as on
    // a full disk.
    bool fill(qint64 roomLeft = 0)
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) {
        }
        // Whatever is left is smaller than a block: take it byte by byte.
        while (filler.write("\0", 1) == 1) {
        }
        return roomLeft == 0 || filler.resize(filler.size() - roomLeft);
    }
    // Takes the free blocks but about bytes of them, so that a write of
    // that much still fits and one of more does not.
    bool leaveFree(qint64 bytes)
    {
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(path()).constData(), &disk) != 0)
            return false;
        const qint64 take = qint64(disk.f_bavail) * qint64(disk.f_frsize) - bytes;
        QFile filler(filePath(QStringLiteral(".filler")));
        if (take < 0 || !filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, '\0');
        for (qint64 written = 0; written < take; written += block.size()) {
            if (filler.write(block.constData(), std::min<qint64>(block.size(), take - written)) <= 0)
                return false;
        }
        return true;
    }
    // Gives the space back.
    void release() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_dir;
    QString m_why;
    bool m_mounted = false;
};
