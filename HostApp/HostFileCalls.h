// The few system calls through which the host writes its settings, counter and temporary audio
// files, probes folders and asks for free space, gathered in one value so that a test can make
// one of them fail or answer for a volume it does not have. Tests need this: they run as root,
// whom no permission bit stops.
#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

// Each member behaves like the POSIX call in its comment, errno included. A default-constructed
// value calls the system.
struct HostFileCalls
{
    // mkostemp(pathTemplate, O_CLOEXEC): creates and opens a new file (mode 0600) whose name is
    // the template with its last six "X" replaced; the template is updated in place.
    std::function<int(char* pathTemplate)> createUniqueFile;
    // open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600): a new file without a name in folder,
    // gone when closed; fails with EOPNOTSUPP (or EISDIR, EINVAL) where the system has no such files.
    std::function<int(const char* folder)> createUnnamedFile;
    // open(path, flags), for reading.
    std::function<int(const char* path, int flags)> openFile;
    // open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode): creates and opens a new file;
    // fails with EEXIST when the name is taken (a symbolic link included).
    std::function<int(const char* path, mode_t mode)> createNewFile;
    // write(fd, bytes, count).
    std::function<ssize_t(int fd, const void* bytes, std::size_t count)> writeFile;
    // rename(from, to).
    std::function<int(const char* from, const char* to)> renameFile;
    // renameat2(from, to, RENAME_NOREPLACE): like rename, but fails with EEXIST when to exists.
    // Where the file system lacks that flag: link(from, to), then unlink(from).
    std::function<int(const char* from, const char* to)> renameNoReplace;
    // stat(path, status).
    std::function<int(const char* path, struct stat* status)> fileStatus;
    // statvfs(path, status): the file system that holds path.
    std::function<int(const char* path, struct statvfs* status)> volumeStatus;
    // unlink(path).
    std::function<int(const char* path)> removeFile;
    // open(folder, O_RDONLY | O_DIRECTORY), fsync, close: flushes the folder's entries.
    std::function<int(const char* folder)> syncFolder;

    HostFileCalls();
};

// A shared value that calls the system (the default argument of the functions that take calls).
const HostFileCalls& systemFileCalls();

// Writes all count bytes to fd through calls.writeFile, going on after short writes and EINTR.
// False when a write failed or wrote nothing.
bool writeAllBytes(int fd, const void* bytes, std::size_t count, const HostFileCalls& calls);

// Flushes a folder's entries (a completed rename or creation) to the disk through
// calls.syncFolder. False when that failed: the change is visible but may not survive a power
// failure, and the caller must not report it as stored.
bool syncFolder(const std::string& folder, const HostFileCalls& calls = systemFileCalls());
