// The watched folder held open while it is watched, so that its sources leave it through the
// folder itself, not through the path it had when watching started.
//
// A folder renamed during a job is the same folder under its new name: its sources go to its own
// "Processed" and "Rejected", wherever it now is. A folder removed during a job is gone with its
// sources. Either way nothing is made at the old path: the folder, and every folder above it, are
// never created again.
//
// The names in the folder are reached as "/proc/self/fd/N/<name>", which the kernel resolves from
// the open folder itself, as openat(N, name) does; the path-based file calls (HostFileCalls) and
// their checks at the moment of each act are so kept whole. Where that link cannot be resolved
// (no /proc), the folder's path stands in for it.
//
// Paths are UTF-8 byte strings. Threads: the watch-folder thread only.
#pragma once

#include <string>

class HeldFolder
{
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Holds the folder at path: opens it, unless it is held already (the one opened by that path).
    // False, with nothing held, when it cannot be opened.
    bool hold(const std::string& path);
    void release();
    bool isHeld() const { return fd_ >= 0; }

    // Whether path still names the folder held (the same device and inode).
    bool stillAt(const std::string& path) const;
    // Whether the folder held has been removed (it has no name left).
    bool removed() const;

    // The path through which name in the folder held is reached, whatever the folder's name now.
    std::string reach(const std::string& name) const;
    // A path of reach() as the user reads it: under the folder's present path (its new path when it
    // was renamed, the path it was held by when it was removed or cannot be told).
    std::string shown(const std::string& reached) const;
    // Whether the folder held has an entry of that name (links not followed).
    bool contains(const std::string& name) const;
    // Creates the folder name inside the folder held (one level: the folder held itself is never
    // created); 0 when it is there at the end, else the errno of the failure.
    int makeSubfolder(const std::string& name) const;

private:
    // The folder's present path: its path now, or the path it was held by.
    std::string presentPath() const;

    int fd_ = -1;
    std::string path_;  // the path it was held by
    std::string base_;  // what reach() puts before a name: "/proc/self/fd/N", or path_
};
