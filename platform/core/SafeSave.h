#pragma once
// Writes a file whole or not at all. QSaveFile alone is not enough: in Qt 6.4
// it commits even when the buffered data could not be written (a full disk
// shows only when the buffer is flushed at close), and it ignores a failed
// sync. Here every write, the flush and the sync are checked before the new
// file replaces the old one; on any failure the old file stays as it was.

#include <QFileDevice>
#include <QSaveFile>
#include <QString>

namespace SafeSave {

// Household data and the password: readable and writable by the owner only.
inline constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Programs and plug-ins: the owner writes, everyone may read and run them.
inline constexpr QFileDevice::Permissions kProgram =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// A document the user saves (a label as PDF): a new file takes the mode the
// user's umask gives, as any file the user saves; one replaced keeps its own.
inline constexpr QFileDevice::Permissions kUserDocument = {};

// A file written in pieces. Nothing shows at the path until commit()
// succeeds; destroying it uncommitted discards what was written.
class Writer
{
public:
    Writer(const QString &path, QFileDevice::Permissions permissions);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool open();
    // False once any write has failed; later writes then do nothing.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Flushes, syncs and renames into place; false (and the old file kept)
    // when any step, or any earlier write, failed.
    bool commit();
    void cancel();

    const QString &path() const { return m_path; }
    // What went wrong, in the system's words (for tests and diagnostics).
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &error);

    QString m_path;
    QFileDevice::Permissions m_permissions;
    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};

// The whole of data at path, or nothing.
bool writeWhole(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions,
                QString *error = nullptr);

} // namespace SafeSave
