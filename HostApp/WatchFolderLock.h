// A watcher's claim on the folder it watches: an exclusive lock on a file in that folder itself,
// so that two MivoHost instances never work off one folder, whether they run on one machine or on
// two that share the folder (one home on a network file system, where a lock in each machine's
// runtime folder cannot see the other). Two watchers would each take the same files and process
// them twice.
//
// The lock is an open-file-description lock (fcntl F_OFD_SETLK), which network file systems
// carry between machines; the system drops it when the process ends, however it ends. The file
// (kWatchFolderLockFileName) holds who holds the lock, for the message of a watcher that is
// refused, and is removed again on release. The watched folder's scan never takes it for a source.
//
// Threads: the watch-folder thread only.
#pragma once

#include <string>

class WatchFolderLock
{
public:
    enum class Result
    {
        Acquired,       // this watcher holds the folder
        HeldElsewhere,  // another watcher holds it: holder() says who
        Unavailable,    // the lock cannot be made or taken here: error() says why
    };

    WatchFolderLock() = default;
    ~WatchFolderLock();
    WatchFolderLock(const WatchFolderLock&) = delete;
    WatchFolderLock& operator=(const WatchFolderLock&) = delete;

    // Claims folder, without waiting. A claim this object holds on another folder is released
    // first; a claim on the same folder is kept (Acquired).
    Result acquire(const std::string& folder);
    // Removes the lock file and releases the claim; nothing when none is held.
    void release();

    bool holds(const std::string& folder) const { return fd_ >= 0 && folder_ == folder; }
    // After HeldElsewhere: the holder as its lock file names it ("" when it named none yet).
    const std::string& holder() const { return holder_; }
    // After Unavailable: the errno of the step that failed.
    int error() const { return error_; }

private:
    int fd_ = -1;
    std::string folder_;
    std::string holder_;
    int error_ = 0;
};

// Who this process is, as a lock file names its holder: "host <name>, process <pid>".
std::string watchLockHolderText();
