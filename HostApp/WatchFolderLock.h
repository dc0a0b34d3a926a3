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
// The file is created new (O_EXCL), readable by every user. One that is there already is a
// watcher's when it holds a holder line or nothing (a watcher that ended before it wrote one):
// unlocked, it is taken over. Any other file of that name is the user's and is neither written nor
// removed: the folder is not claimed (NameTaken). Release removes the file only while its name is
// still the file locked.
//
// A folder shared by several users holds one user's lock file, which the others may only read:
// they read its holder, and whether it is locked, through a descriptor open for reading. Held, its
// holder is named (HeldElsewhere), whoever owns it. Left by a watcher that ended, it is removed
// (read-locked meanwhile, so that no watcher claims it while it goes) and created anew; where the
// folder does not let this user remove it (the sticky bit, a read-only file system) it stays,
// named as the file to remove (StaleLockKept).
//
// The folder itself is held open while claimed, and the lock file is reached through it, so a
// folder renamed meanwhile takes its lock file along and loses it at release. A claim held is
// checked at every acquire: a folder no longer at its path (renamed, removed, another in its
// place) is reported (FolderGone), not watched as an empty folder.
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
        NameTaken,      // another file (not a watcher's lock) has the lock file's name: left as it is
        FolderGone,     // the folder claimed is no longer at its path: error() says why, 0 when
                        // another folder took its place. The claim is still held (release()).
        StaleLockKept,  // a watcher that ended left its lock file, which this one may neither
                        // write nor remove: holder() names that watcher, error() says why it
                        // cannot be written, staleLockFile() is the file to remove
    };

    WatchFolderLock() = default;
    ~WatchFolderLock();
    WatchFolderLock(const WatchFolderLock&) = delete;
    WatchFolderLock& operator=(const WatchFolderLock&) = delete;

    // Claims folder, without waiting. A claim this object holds on another folder is released
    // first; a claim on the same folder is kept (Acquired) while the folder is still at its path.
    Result acquire(const std::string& folder);
    // Removes the lock file and releases the claim; nothing when none is held.
    void release();

    bool holds(const std::string& folder) const { return fd_ >= 0 && folder_ == folder; }
    // After HeldElsewhere and StaleLockKept: the holder as its lock file names it ("" when it
    // named none yet).
    const std::string& holder() const { return holder_; }
    // After Unavailable, FolderGone and StaleLockKept: the errno of the step that failed.
    int error() const { return error_; }
    // After StaleLockKept: the path of the lock file left behind.
    const std::string& staleLockFile() const { return staleLockFile_; }

private:
    // Checks the claim held on folder_: Acquired, or FolderGone with error_ set.
    Result checkHeldFolder();

    int folderFd_ = -1;  // the folder claimed, open while the claim is held
    int fd_ = -1;        // the lock file, locked
    std::string folder_;
    std::string holder_;
    int error_ = 0;
    std::string staleLockFile_;
};

// Who this process is, as a lock file names its holder: "host <name>, process <pid>".
std::string watchLockHolderText();
