/*
 * Declares the production implementation of the FileSystemCalls interface: each override forwards
 * to one system call and returns the result and errno as a SystemCallResult rather than throwing.
 * The class has no data members, so calls share no state, and pause blocks only the calling thread
 * for the given time.
 */
#pragma once

#include "FileSystemCalls.h"

// FileSystemCalls on the POSIX and Linux system calls. Stateless, so one object
// serves every thread.
class PosixFileSystemCalls final : public FileSystemCalls
{
public:
    SystemCallResult open(const std::string& path, int flags, unsigned permissions) override;
    SystemCallResult close(int descriptor) override;
    SystemCallResult read(int descriptor, void* buffer, std::size_t countBytes) override;
    SystemCallResult write(int descriptor, const void* buffer, std::size_t countBytes) override;
    SystemCallResult seek(int descriptor, std::int64_t offsetBytes, int whence) override;
    SystemCallResult sync(int descriptor) override;
    SystemCallResult truncate(int descriptor, std::uint64_t sizeBytes) override;
    SystemCallResult setPermissions(int descriptor, unsigned permissions) override;
    SystemCallResult status(int descriptor, FileStatus& status) override;
    SystemCallResult pathStatus(const std::string& path, FileStatus& status) override;
    SystemCallResult rename(const std::string& from, const std::string& to) override;
    SystemCallResult remove(const std::string& path) override;
    void pause(std::chrono::milliseconds duration) override;
};
