#include "WatchFolderLock.h"

#include "AudioFileNames.h"
#include "WatchFolderScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace {

// The most of a lock file's text a refused watcher reads: a holder line is far shorter, and a file
// someone else wrote there is not read whole.
constexpr std::size_t kHolderTextBytes = 256;
// How often a claim is tried again when the file it locked was removed by the holder before it
// (that holder released it): each try opens the file that now has the name.
constexpr int kClaimAttempts = 8;

bool lockWholeFile(int fd)
{
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool sameFile(int fd, const std::string& path)
{
    struct stat opened{};
    struct stat named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// The holder line of a lock file: its first line, printable ASCII only.
std::string readHolder(int fd)
{
    std::array<char, kHolderTextBytes> bytes{};
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    std::string text;
    for (ssize_t i = 0; i < got && bytes[static_cast<std::size_t>(i)] != '\n'; ++i)
    {
        const char c = bytes[static_cast<std::size_t>(i)];
        text += c >= ' ' && c <= '~' ? c : '?';
    }
    return text;
}

} // namespace

std::string watchLockHolderText()
{
    std::array<char, HOST_NAME_MAX + 1> host{};
    if (::gethostname(host.data(), host.size() - 1) != 0)
        host[0] = '\0';
    return "host " + std::string(host.data()) + ", process " + std::to_string(::getpid());
}

WatchFolderLock::~WatchFolderLock()
{
    release();
}

WatchFolderLock::Result WatchFolderLock::acquire(const std::string& folder)
{
    if (holds(folder))
        return Result::Acquired;
    release();
    holder_.clear();
    error_ = 0;
    const std::string path = joinPath(folder, kWatchFolderLockFileName);
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
        {
            error_ = errno;
            return Result::Unavailable;
        }
        if (!lockWholeFile(fd))
        {
            const int error = errno;
            if (error == EAGAIN || error == EACCES)
                holder_ = readHolder(fd);
            ::close(fd);
            if (error == EAGAIN || error == EACCES)
                return Result::HeldElsewhere;
            error_ = error;
            return Result::Unavailable;
        }
        // The holder before may have removed the file between its open here and the lock: a lock
        // on a file no longer in the folder claims nothing.
        if (!sameFile(fd, path))
        {
            ::close(fd);
            continue;
        }
        const std::string line = watchLockHolderText() + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
        {
            error_ = errno;
            ::unlink(path.c_str());
            ::close(fd);
            return Result::Unavailable;
        }
        fd_ = fd;
        folder_ = folder;
        return Result::Acquired;
    }
    error_ = EAGAIN;
    return Result::Unavailable;
}

void WatchFolderLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while still locked, and only while the name is still this file: a watcher that
    // opened it meanwhile finds its lock on a removed file and tries again.
    const std::string path = joinPath(folder_, kWatchFolderLockFileName);
    if (sameFile(fd_, path))
        ::unlink(path.c_str());
    ::close(fd_);
    fd_ = -1;
    folder_.clear();
}
