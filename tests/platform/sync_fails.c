/* Preloaded into a child: fsync and fdatasync of a file under the folder
 * that SYNC_FAILS_UNDER names fail with EIO, as on a failing disk or a
 * network disk that lost its server after taking the writes. Every other
 * file syncs as usual. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failsHere(int fd)
{
    const char *folder = getenv("SYNC_FAILS_UNDER");
    if (!folder || !*folder)
        return 0;
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0)
        return 0;
    target[length] = '\0';
    const size_t folderLength = strlen(folder);
    return strncmp(target, folder, folderLength) == 0 && target[folderLength] == '/';
}

/* The sync the C library calls name, unless the file is one that fails. */
static int syncUnlessFailing(int fd, const char *name)
{
    if (failsHere(fd)) {
        errno = EIO;
        return -1;
    }
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, name);
    return real(fd);
}

int fsync(int fd)
{
    return syncUnlessFailing(fd, "fsync");
}

int fdatasync(int fd)
{
    return syncUnlessFailing(fd, "fdatasync");
}
