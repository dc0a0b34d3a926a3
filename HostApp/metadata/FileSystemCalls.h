#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Outcome of one system call: its value (a file descriptor, a byte count, an
// offset) or, when it failed, the errno value.
struct SystemCallResult
{
    std::int64_t value = 0;
    int error = 0; // errno of a failed call; 0 on success

    bool ok() const { return error == 0; }
};

// A time stamp of a file: seconds and nanoseconds since 1970-01-01 00:00:00 UTC.
struct FileTimeStamp
{
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

// What the metadata engine asks about a file.
struct FileStatus
{
    std::uint64_t sizeBytes = 0;
    bool isDirectory = false;
    bool isRegularFile = false; // neither a directory nor a device, pipe or socket
    std::uint64_t deviceId = 0; // the file system holding the file
    std::uint64_t inode = 0;    // the file's number on that file system
    unsigned permissions = 0;   // permission bits (07777 of the mode)
    FileTimeStamp modified;
    std::optional<FileTimeStamp> created; // absent when the file system keeps no birth time
};

// The seam between Plain_File and the operating system: every system call and
// every pause of the metadata engine's file access goes through one object of
// this interface, so that tests can fail a chosen call, count calls and skip
// the pauses.
//
// Paths are byte strings passed to the system unchanged. Every call returns at
// once (pause excepted); none throws. An implementation used from several
// threads must be safe for that; the POSIX one is.
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;

    // open(2): value is the new file descriptor.
    virtual SystemCallResult open(const std::string& path, int flags, unsigned permissions) = 0;
    // close(2).
    virtual SystemCallResult close(int descriptor) = 0;
    // read(2) / write(2): value is the byte count transferred.
    virtual SystemCallResult read(int descriptor, void* buffer, std::size_t countBytes) = 0;
    virtual SystemCallResult write(int descriptor, const void* buffer, std::size_t countBytes) = 0;
    // lseek(2): value is the resulting offset in bytes.
    virtual SystemCallResult seek(int descriptor, std::int64_t offsetBytes, int whence) = 0;
    // fsync(2).
    virtual SystemCallResult sync(int descriptor) = 0;
    // ftruncate(2): the file becomes sizeBytes long.
    virtual SystemCallResult truncate(int descriptor, std::uint64_t sizeBytes) = 0;
    // fchmod(2): the permission bits (07777) of an open file.
    virtual SystemCallResult setPermissions(int descriptor, unsigned permissions) = 0;
    // Status of an open file, or of a path (symbolic links followed).
    virtual SystemCallResult status(int descriptor, FileStatus& status) = 0;
    virtual SystemCallResult pathStatus(const std::string& path, FileStatus& status) = 0;
    // rename(2) and unlink(2).
    virtual SystemCallResult rename(const std::string& from, const std::string& to) = 0;
    virtual SystemCallResult remove(const std::string& path) = 0;
    // Waits before a retry.
    virtual void pause(std::chrono::milliseconds duration) = 0;

    // The calls in force: those installed by the innermost live
    // ScopedFileSystemCalls, otherwise posix().
    static FileSystemCalls& current();
    // The real system calls.
    static FileSystemCalls& posix();

private:
    friend class ScopedFileSystemCalls;
    static FileSystemCalls* exchangeCurrent(FileSystemCalls* calls);
};

// Installs other calls as FileSystemCalls::current() for its lifetime, so that
// files opened deep inside the engine use them; the previous ones come back when
// it ends. For tests: install before the code under test runs and keep the
// scopes nested; the calls object must outlive the scope.
class ScopedFileSystemCalls
{
public:
    explicit ScopedFileSystemCalls(FileSystemCalls& calls);
    ~ScopedFileSystemCalls();

    ScopedFileSystemCalls(const ScopedFileSystemCalls&) = delete;
    ScopedFileSystemCalls& operator=(const ScopedFileSystemCalls&) = delete;

private:
    FileSystemCalls* previous_;
};
