/*
 * Keeps a watched folder open by descriptor and answers questions through that descriptor instead
 * of through its path. Identity is compared by device and inode, removal is told by the link
 * count, and names are reached under base_, which is the descriptor link or else the held path.
 * Paths for the user come from reading that link. The descriptor must come from a successful hold;
 * until then stillAt, removed and contains return false and makeSubfolder returns EBADF.
 */
#include "HeldFolder.h"

#include "AudioFileNames.h"
#include "SourceIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

// What the system appends to the link of a descriptor whose file or folder has been removed.
constexpr char kRemovedLinkSuffix[] = " (deleted)";

} // namespace

HeldFolder::~HeldFolder()
{
    release();
}

bool HeldFolder::hold(const std::string& path)
{
    // Matched by path only; whether the path still names the held folder is what stillAt tells.
    if (fd_ >= 0 && path_ == path)
        return true;
    release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    fd_ = fd;
    path_ = path;
    base_ = descriptorPath(fd_);
    struct stat throughLink{};
    struct stat held{};
    // base_ falls back to the held path when the link cannot be stat'ed or leads to another device
    // or inode, for example when /proc is absent.
    if (::stat(base_.c_str(), &throughLink) != 0 || ::fstat(fd_, &held) != 0 ||
        throughLink.st_dev != held.st_dev || throughLink.st_ino != held.st_ino)
        base_ = path_;
    return true;
}

void HeldFolder::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
    base_.clear();
}

bool HeldFolder::stillAt(const std::string& path) const
{
    struct stat held{};
    struct stat named{};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool HeldFolder::removed() const
{
    struct stat held{};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && held.st_nlink == 0;
}

std::string HeldFolder::reach(const std::string& name) const
{
    return joinPath(base_, name);
}

std::string HeldFolder::shown(const std::string& reached) const
{
    // With base_ "/proc/self/fd/7", reached "/proc/self/fd/7/Processed/a.wav" and present path
    // "/music/new", the result is "/music/new/Processed/a.wav".
    if (reached.compare(0, base_.size(), base_) != 0 || base_ == path_)
        return reached;
    return presentPath() + reached.substr(base_.size());
}

bool HeldFolder::contains(const std::string& name) const
{
    struct stat status{};
    // Links are not followed, so a dangling link still counts as an entry.
    return fd_ >= 0 && ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

int HeldFolder::makeSubfolder(const std::string& name) const
{
    if (fd_ < 0)
        return EBADF;
    // The 0777 mode is reduced by the process umask.
    if (::mkdirat(fd_, name.c_str(), 0777) == 0)
        return 0;
    const int error = errno;
    struct stat status{};
    // EEXIST is accepted only when the entry, followed through links, is a folder; any other entry
    // gives ENOTDIR.
    if (error == EEXIST && ::fstatat(fd_, name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode))
        return 0;
    return error == EEXIST ? ENOTDIR : error;
}

std::string HeldFolder::presentPath() const
{
    if (fd_ < 0 || removed())
        return path_;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(descriptorPath(fd_).c_str(), link, sizeof(link));
    // A link that fills the whole buffer may be cut short, so the held path is used instead.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(link))
        return path_;
    const std::string present(link, static_cast<std::size_t>(length));
    const std::string suffix = kRemovedLinkSuffix;
    // Covers a removal that happens between removed() and readlink.
    if (present.size() >= suffix.size() && present.compare(present.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path_;
    return present;
}
