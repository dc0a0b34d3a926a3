// One MivoHost per user: an exclusive lock on a file that the first instance holds for as long as
// it runs. The system drops the lock when the process ends, however it ends, so a crashed
// instance never blocks the next start.
//
// Threads: GUI (main) thread, at start-up.
#pragma once

#include <string>

// The lock file's name.
inline constexpr const char* kInstanceLockFileName = "MivoHost.lock";

// The folder of the lock file: XDG_RUNTIME_DIR when it is set, absolute and a folder, else the
// settings folder (HostFolders.h).
std::string instanceLockFolder();

class SingleInstanceLock
{
public:
    // Results of acquire.
    enum class Result
    {
        Acquired,         // this is the one instance
        HeldElsewhere,    // another instance holds the lock
        Unavailable,      // the lock file cannot be made; no instance can be told apart
    };

    SingleInstanceLock() = default;
    // Releases the lock.
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Opens (creating, mode 0600) kInstanceLockFileName in folder, creating the folder for the
    // owner only when missing, and takes an exclusive lock without waiting (flock). A lock already
    // held by this object is released first.
    Result acquire(const std::string& folder);
    void release();

private:
    int fd_ = -1;
};
