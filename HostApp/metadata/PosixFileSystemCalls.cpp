/*
 * Maps each FileSystemCalls operation onto one POSIX or Linux call and packs the outcome into a
 * SystemCallResult: the call's return value and, when that value is negative, the errno it left,
 * otherwise 0. Both status queries go through one statx helper that fills a FileStatus, either
 * from an open descriptor or from a path taken relative to the current directory. No state is kept
 * between calls.
 */
#include "PosixFileSystemCalls.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace
{
// Reads errno straight after the call returns; a non-negative value, such as the byte count of
// read or write or the new offset of lseek, passes through with error 0.
SystemCallResult fromReturn(std::int64_t value)
{
    if (value < 0)
    {
        return {value, errno};
    }
    return {value, 0};
}

// statx rather than fstat/stat: only statx reports the birth time, where the
// file system keeps one.
SystemCallResult statusOf(int directory, const char* path, int flags, FileStatus& status)
{
    struct statx fileStatus = {};
    // stx_mask reports which of the requested fields the file system actually filled; the birth
    // time is checked against it below.
    const int result = ::statx(directory, path, flags, STATX_BASIC_STATS | STATX_BTIME, &fileStatus);
    if (result != 0)
    {
        return {result, errno};
    }
    status.sizeBytes = fileStatus.stx_size;
    status.isDirectory = S_ISDIR(fileStatus.stx_mode);
    status.isRegularFile = S_ISREG(fileStatus.stx_mode);
    // Rebuilds one device number from its major and minor halves, so that deviceId compares with
    // st_dev values.
    status.deviceId = makedev(fileStatus.stx_dev_major, fileStatus.stx_dev_minor);
    status.inode = fileStatus.stx_ino;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of the
    // mode.
    status.permissions = fileStatus.stx_mode & 07777u;
    status.modified = {fileStatus.stx_mtime.tv_sec, fileStatus.stx_mtime.tv_nsec};
    // Cleared first, so a FileStatus reused for a file without a birth time keeps no older value.
    status.created.reset();
    if ((fileStatus.stx_mask & STATX_BTIME) != 0)
    {
        status.created = FileTimeStamp{fileStatus.stx_btime.tv_sec, fileStatus.stx_btime.tv_nsec};
    }
    return {0, 0};
}
} // namespace

SystemCallResult PosixFileSystemCalls::open(const std::string& path, int flags, unsigned permissions)
{
    return fromReturn(::open(path.c_str(), flags, static_cast<mode_t>(permissions)));
}

SystemCallResult PosixFileSystemCalls::close(int descriptor)
{
    return fromReturn(::close(descriptor));
}

SystemCallResult PosixFileSystemCalls::read(int descriptor, void* buffer, std::size_t countBytes)
{
    return fromReturn(::read(descriptor, buffer, countBytes));
}

SystemCallResult PosixFileSystemCalls::write(int descriptor, const void* buffer, std::size_t countBytes)
{
    return fromReturn(::write(descriptor, buffer, countBytes));
}

SystemCallResult PosixFileSystemCalls::seek(int descriptor, std::int64_t offsetBytes, int whence)
{
    return fromReturn(::lseek(descriptor, static_cast<off_t>(offsetBytes), whence));
}

SystemCallResult PosixFileSystemCalls::sync(int descriptor)
{
    return fromReturn(::fsync(descriptor));
}

SystemCallResult PosixFileSystemCalls::truncate(int descriptor, std::uint64_t sizeBytes)
{
    // off_t is signed, so a size above INT64_MAX would turn negative on conversion; it is refused
    // with EFBIG and ftruncate is never called.
    if (sizeBytes > static_cast<std::uint64_t>(INT64_MAX))
    {
        return {-1, EFBIG};
    }
    return fromReturn(::ftruncate(descriptor, static_cast<off_t>(sizeBytes)));
}

SystemCallResult PosixFileSystemCalls::setPermissions(int descriptor, unsigned permissions)
{
    // Applies the same 07777 mask as statusOf, so file-type bits never reach fchmod.
    return fromReturn(::fchmod(descriptor, static_cast<mode_t>(permissions & 07777u)));
}

SystemCallResult PosixFileSystemCalls::status(int descriptor, FileStatus& status)
{
    // An empty path with AT_EMPTY_PATH makes statx describe the open descriptor itself.
    return statusOf(descriptor, "", AT_EMPTY_PATH, status);
}

SystemCallResult PosixFileSystemCalls::pathStatus(const std::string& path, FileStatus& status)
{
    // AT_FDCWD resolves a relative path against the current directory; flags 0 follows a final
    // symbolic link.
    return statusOf(AT_FDCWD, path.c_str(), 0, status);
}

SystemCallResult PosixFileSystemCalls::rename(const std::string& from, const std::string& to)
{
    return fromReturn(std::rename(from.c_str(), to.c_str()));
}

SystemCallResult PosixFileSystemCalls::remove(const std::string& path)
{
    return fromReturn(::unlink(path.c_str()));
}

void PosixFileSystemCalls::pause(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}
