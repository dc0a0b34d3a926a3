#include "WatchFolderLock.h"

#include "WatchFolderScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <string_view>

namespace {

// The most of a lock file's text a refused watcher reads: a holder line is far shorter, and a file
// someone else wrote there is not read whole.
constexpr std::size_t kHolderTextBytes = 256;
// How often a claim is tried again when the file it locked was removed by the holder before it
// (that holder released it): each try opens the file that now has the name.
constexpr int kClaimAttempts = 8;

using Result = WatchFolderLock::Result;

// The lock file is created readable by every user, whatever the umask: a watcher of another user
// that finds it reads who holds it, and whether its holder has ended.
constexpr mode_t kLockFileMode = 0644;

// type F_WRLCK: the watcher's claim (the file open for writing); F_RDLCK: a file this watcher may
// only read, held while it is removed.
bool lockWholeFile(int fd, short type = F_WRLCK)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether the lock file's name in the folder open as folderFd still names the file open as fd.
bool stillNamed(int folderFd, int fd)
{
    struct stat opened{};
    struct stat named{};
    return ::fstat(fd, &opened) == 0 &&
           ::fstatat(folderFd, kWatchFolderLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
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

// The whole text of a file no longer than a holder line may be; none for a longer one or when it
// cannot be read.
std::optional<std::string> shortFileText(int fd)
{
    std::array<char, kHolderTextBytes + 1> bytes{};
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    if (got < 0 || static_cast<std::size_t>(got) > kHolderTextBytes)
        return std::nullopt;
    return std::string(bytes.data(), static_cast<std::size_t>(got));
}

// Whether text is what a watcher leaves in its lock file: nothing (it ended between creating the
// file and writing it) or its holder line, "host <name>, process <pid>\n".
bool isWatcherText(const std::string& text)
{
    if (text.empty())
        return true;
    constexpr std::string_view host = "host ";
    constexpr std::string_view process = ", process ";
    if (text.back() != '\n' || text.compare(0, host.size(), host) != 0)
        return false;
    const std::string_view line(text.data(), text.size() - 1);
    const std::size_t at = line.rfind(process);
    if (line.find('\n') != std::string_view::npos || at == std::string_view::npos || at < host.size())
        return false;
    const std::string_view pid = line.substr(at + process.size());
    return !pid.empty() &&
           std::all_of(pid.begin(), pid.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Whether the file of the lock's name, open as fd, is a watcher's lock file.
bool isWatcherFile(int fd)
{
    const std::optional<std::string> text = shortFileText(fd);
    return text && isWatcherText(*text);
}

struct Claim
{
    Result result = Result::Unavailable;
    int fd = -1;         // Acquired: the lock file, locked and holding this watcher's line
    std::string holder;  // HeldElsewhere, StaleLockKept: who
    int error = 0;       // Unavailable, StaleLockKept: why
};

Claim failed(int error)
{
    return Claim{Result::Unavailable, -1, {}, error};
}

Claim nameTaken()
{
    return Claim{Result::NameTaken, -1, {}, 0};
}

// The lock file of the folder open as folderFd when this watcher may not write it (another
// user's, or on a read-only file system; writeError says why): who holds it, or, when its watcher
// has ended, nothing once it is removed, so that the next attempt creates it anew. It is removed
// only while read-locked, so that no watcher claims it meanwhile, and only while its name is still
// that file and it holds a watcher's text: a user's file is never removed. One this watcher may
// not remove either (a folder with the sticky bit, a read-only file system) is kept
// (StaleLockKept). Nothing, too, when the name has gone meanwhile: try again.
std::optional<Claim> claimUnwritableLockFile(int folderFd, int writeError)
{
    const int fd = ::openat(folderFd, kWatchFolderLockFileName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            return nameTaken();  // a link put there meanwhile
        return failed(writeError);  // neither written nor read: nothing tells whose it is
    }
    std::optional<Claim> claim;
    if (!lockWholeFile(fd, F_RDLCK))
    {
        // Locked by someone: a watcher, when the file is a watcher's.
        const int error = errno;
        if (error != EAGAIN && error != EACCES)
            claim = failed(error);
        else if (isWatcherFile(fd))
            claim = Claim{Result::HeldElsewhere, -1, readHolder(fd), 0};
        else
            claim = nameTaken();
    }
    else if (!stillNamed(folderFd, fd))
    {
        claim = std::nullopt;
    }
    else if (!isWatcherFile(fd))
    {
        claim = nameTaken();
    }
    else if (::unlinkat(folderFd, kWatchFolderLockFileName, 0) != 0 && errno != ENOENT)
    {
        claim = Claim{Result::StaleLockKept, -1, readHolder(fd), writeError};
    }
    ::close(fd);
    return claim;
}

// Creates and locks the lock file in the folder open as folderFd, or takes over a watcher's that
// nobody holds any more; any other file of its name is left as it is.
Claim claimLockFile(int folderFd)
{
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt)
    {
        bool created = true;
        int fd = ::openat(folderFd, kWatchFolderLockFileName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          kLockFileMode);
        if (fd < 0 && errno == EEXIST)
        {
            created = false;
            // Only a regular file can be a watcher's: a link, a folder or anything else of that
            // name is the user's, and is not even opened.
            struct stat existing{};
            if (::fstatat(folderFd, kWatchFolderLockFileName, &existing, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno == ENOENT)
                    continue;  // its holder let go meanwhile
                return failed(errno);
            }
            if (!S_ISREG(existing.st_mode))
                return nameTaken();
            fd = ::openat(folderFd, kWatchFolderLockFileName, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
            if (fd < 0 && errno == ENOENT)
                continue;
            if (fd < 0 && errno == ELOOP)
                return nameTaken();  // a link put there meanwhile
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            {
                if (std::optional<Claim> claim = claimUnwritableLockFile(folderFd, errno))
                    return *claim;
                continue;
            }
        }
        if (fd < 0)
            return failed(errno);
        if (created)
            ::fchmod(fd, kLockFileMode);  // the umask may have taken the others' read bit
        if (!lockWholeFile(fd))
        {
            const int error = errno;
            Claim claim = failed(error);
            if (error == EAGAIN || error == EACCES)
            {
                // Locked by someone: a watcher, when the file is a watcher's.
                if (isWatcherFile(fd))
                    claim = Claim{Result::HeldElsewhere, -1, readHolder(fd), 0};
                else
                    claim = nameTaken();
            }
            ::close(fd);
            return claim;
        }
        // The holder before may have removed the file between its open here and the lock: a lock
        // on a file no longer in the folder claims nothing.
        if (!stillNamed(folderFd, fd))
        {
            ::close(fd);
            continue;
        }
        if (!created && !isWatcherFile(fd))
        {
            ::close(fd);
            return nameTaken();
        }
        const std::string line = watchLockHolderText() + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
        {
            const int error = errno;
            if (stillNamed(folderFd, fd))
                ::unlinkat(folderFd, kWatchFolderLockFileName, 0);
            ::close(fd);
            return failed(error);
        }
        return Claim{Result::Acquired, fd, {}, 0};
    }
    return failed(EAGAIN);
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
        return checkHeldFolder();
    release();
    holder_.clear();
    error_ = 0;
    staleLockFile_.clear();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
    {
        error_ = errno;
        return Result::Unavailable;
    }
    Claim claim = claimLockFile(folderFd);
    if (claim.result != Result::Acquired)
    {
        ::close(folderFd);
        holder_ = std::move(claim.holder);
        error_ = claim.error;
        if (claim.result == Result::StaleLockKept)
            staleLockFile_ = (std::filesystem::path(folder) / kWatchFolderLockFileName).string();
        return claim.result;
    }
    folderFd_ = folderFd;
    fd_ = claim.fd;
    folder_ = folder;
    return Result::Acquired;
}

WatchFolderLock::Result WatchFolderLock::checkHeldFolder()
{
    struct stat named{};
    if (::stat(folder_.c_str(), &named) != 0)
    {
        error_ = errno;
        return Result::FolderGone;
    }
    if (!S_ISDIR(named.st_mode))
    {
        error_ = ENOTDIR;
        return Result::FolderGone;
    }
    struct stat held{};
    if (::fstat(folderFd_, &held) != 0)
    {
        error_ = errno;
        return Result::Unavailable;
    }
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino)
    {
        error_ = 0;
        return Result::FolderGone;
    }
    return Result::Acquired;
}

void WatchFolderLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while still locked, and only while the name is still this file: a watcher that
    // opened it meanwhile finds its lock on a removed file and tries again. Through the folder
    // held, so a folder renamed meanwhile loses its lock file too.
    if (stillNamed(folderFd_, fd_))
        ::unlinkat(folderFd_, kWatchFolderLockFileName, 0);
    ::close(fd_);
    ::close(folderFd_);
    fd_ = -1;
    folderFd_ = -1;
    folder_.clear();
}
