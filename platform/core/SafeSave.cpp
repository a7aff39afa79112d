#include "SafeSave.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace SafeSave {

Writer::Writer(const QString &path, QFileDevice::Permissions permissions)
    : m_path(path)
    , m_permissions(permissions)
    , m_file(path)
{
}

Writer::~Writer()
{
    cancel();
}

bool Writer::open()
{
    m_failed = false;
    m_error.clear();
    // Unbuffered: every write reaches the file system at once, so a full
    // disk answers the write that meets it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(m_file.errorString());
    // The temporary file carries these bits into place; without any, it has
    // those of the file it replaces, or of the umask.
    if (m_permissions != kUserDocument && !m_file.setPermissions(m_permissions))
        return fail(m_file.errorString());
    return true;
}

bool Writer::write(const char *data, qint64 size)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (size > 0 && m_file.write(data, size) != size)
        return fail(m_file.errorString());
    return true;
}

bool Writer::commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    // Some file systems report a full disk only when the data are synced.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void Writer::cancel()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
    // The cancelled commit removes the temporary file and keeps the old one.
    if (m_file.isOpen())
        m_file.commit();
}

bool Writer::fail(const QString &error)
{
    m_failed = true;
    m_error = error;
    cancel();
    return false;
}

bool writeWhole(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions, QString *error)
{
    Writer writer(path, permissions);
    const bool ok = writer.open() && writer.write(data) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

} // namespace SafeSave
