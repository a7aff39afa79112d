#include "ChildProcess.h"

#include <QProcess>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ChildProcess {

namespace {

// The descriptors open now, read from /proc/self/fd (without the one that
// reads the folder).
std::vector<int> openDescriptors()
{
    std::vector<int> fds;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return fds;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd > STDERR_FILENO && fd != own)
            fds.push_back(int(fd));
    }
    ::closedir(dir);
    return fds;
}

} // namespace

void keepOpenFilesFromChildren()
{
    for (const int fd : openDescriptors()) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

void closeInheritedFiles()
{
    for (const int fd : openDescriptors())
        ::close(fd);
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                   qint64 *pid)
{
    keepOpenFilesFromChildren();
    return QProcess::startDetached(program, arguments, workingDirectory, pid);
}

} // namespace ChildProcess
