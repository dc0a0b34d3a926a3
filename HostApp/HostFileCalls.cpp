/*
 * Binds each HostFileCalls member to its POSIX call, with every call that opens a file using
 * O_CLOEXEC so no descriptor is inherited by child processes. Two helpers go through a given
 * HostFileCalls so that tests can swap out a call: writeAllBytes for complete writes and
 * syncFolder for flushing a folder's entries. systemFileCalls shares one value that calls the
 * system.
 */
#include "HostFileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

int renameWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean the flag or the call itself is unknown. Any other error, EEXIST
    // included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // The file system does not know the flag; a hard link is just as exclusive.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

int syncFolderEntries(const char* folder)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = ::fsync(fd);
    // errno is saved across close so that the caller sees fsync's error rather than one left by
    // close.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace

HostFileCalls::HostFileCalls()
    : createUniqueFile([](char* pathTemplate) { return ::mkostemp(pathTemplate, O_CLOEXEC); }),
      createUnnamedFile([](const char* folder) { return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }),
      openFile([](const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }),
      createNewFile([](const char* path, mode_t mode) {
          return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      }),
      writeFile([](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); }),
      renameFile([](const char* from, const char* to) { return std::rename(from, to); }),
      renameNoReplace(renameWithoutReplacing),
      fileStatus([](const char* path, struct stat* status) { return ::stat(path, status); }),
      volumeStatus([](const char* path, struct statvfs* status) { return ::statvfs(path, status); }),
      removeFile([](const char* path) { return ::unlink(path); }),
      syncFolder(syncFolderEntries)
{
}

const HostFileCalls& systemFileCalls()
{
    // Built once on first use, and C++ makes that initialisation thread-safe.
    static const HostFileCalls calls;
    return calls;
}

bool writeAllBytes(int fd, const void* bytes, std::size_t count, const HostFileCalls& calls)
{
    const char* next = static_cast<const char*>(bytes);
    while (count > 0)
    {
        const ssize_t written = calls.writeFile(fd, next, count);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure rather than looping forever. Example: with
        // count 10, a write of 4 moves next on by 4 and leaves count at 6.
        if (written <= 0)
            return false;
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool syncFolder(const std::string& folder, const HostFileCalls& calls)
{
    return calls.syncFolder(folder.c_str()) == 0;
}
