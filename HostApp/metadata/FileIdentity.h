#pragma once

#include "FileSystemCalls.h"

#include <cstdint>

// Which file a path named when it was read, and in what state: the device and
// inode tell the file apart from one put in its place, the size and the
// last-write time tell it from the same file changed since. The chunk writer
// compares it before it touches a file, so that a save never lands on
// something other than what was parsed.
struct FileIdentity
{
    std::uint64_t deviceId = 0;
    std::uint64_t inode = 0;
    std::uint64_t sizeBytes = 0;
    FileTimeStamp modified;

    static FileIdentity of(const FileStatus& status)
    {
        return {status.deviceId, status.inode, status.sizeBytes, status.modified};
    }

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.deviceId == b.deviceId && a.inode == b.inode && a.sizeBytes == b.sizeBytes &&
               a.modified.seconds == b.modified.seconds && a.modified.nanoseconds == b.modified.nanoseconds;
    }
};
