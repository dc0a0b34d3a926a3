// What the watch-folder thread finds in the watched folder.
//
// Paths are UTF-8 byte strings. Threads: any thread; nothing is shared.
#pragma once

#include "FileIdentity.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// A file is taken only once its last write lies this far in the past: a file still being copied
// into the folder is written to all the time.
inline constexpr std::int64_t kWatchSettleSeconds = 40;

// The file a watcher keeps in the watched folder to claim it (WatchFolderLock.h); never a source.
inline constexpr char kWatchFolderLockFileName[] = ".mivohost-watch.lock";

// A scanned file and what tells it apart from a later file of the same name.
struct ScannedFile
{
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    std::time_t modified = 0;  // last write, whole seconds
    FileIdentity identity;     // device, inode, size and last write to the nanosecond, when scanned
    FileTimeStamp statusChanged;  // last change of its status (permissions, owner, links, a write)

    bool sameFile(const ScannedFile& other) const
    {
        return device == other.device && inode == other.inode && modified == other.modified;
    }
    // The same file, not even its permissions changed since.
    bool sameStatus(const ScannedFile& other) const
    {
        return sameFile(other) && statusChanged.seconds == other.statusChanged.seconds &&
               statusChanged.nanoseconds == other.statusChanged.nanoseconds;
    }
};

// Every entry directly in folder (sub-folders are not entered) whose status (links followed) is a
// regular file written more than kWatchSettleSeconds ago (whole seconds), in the order the folder
// lists them, but for the watch lock file. An error while listing ends the scan with what was found so far.
std::vector<ScannedFile> scanWatchedFiles(const std::string& folder);

// The paths of scanWatchedFiles(folder) in paths (replaced); true when at least one was found.
bool scanWatchFolder(const std::string& folder, std::vector<std::string>& paths);
