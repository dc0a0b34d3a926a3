/*
 * Picks the lock file's folder and holds an exclusive flock on the file; the descriptor kept in
 * fd_ is the lock, so closing it releases it.
 */
#include "SingleInstanceLock.h"

#include "HostFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string instanceLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &status) == 0 && S_ISDIR(status.st_mode)) {
        return runtime;
    }
    return settingsFolder();
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

SingleInstanceLock::Result SingleInstanceLock::acquire(const std::string& folder)
{
    release();
    if (!createFolder(folder, true)) {
        return Result::Unavailable;
    }
    std::string path = folder;
    appendPathElement(path, kInstanceLockFileName);
    // O_NOFOLLOW refuses a symbolic link at the lock's name; O_CLOEXEC keeps started programs from
    // inheriting the descriptor, and with it the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close can change it; only EWOULDBLOCK means another holder, and
        // any other failure is Unavailable.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

void SingleInstanceLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
