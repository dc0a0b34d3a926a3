#include "FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool writeAll(int fd, std::string_view bytes, const HostFileCalls& calls)
{
    while (!bytes.empty())
    {
        const ssize_t written = calls.writeFile(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes a completed rename survive a power failure. Best effort: the rename has happened, so a
// failure here does not turn the result into a failure.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFileContents(const std::string& path, std::string_view bytes, const HostFileCalls& calls)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return false;

    // Hidden and in the same folder, so the rename stays on one file system.
    std::string newPath = (folder == "/" ? "/" : folder + "/") + "." + name + ".XXXXXX";
    const int fd = calls.createUniqueFile(newPath.data());
    if (fd < 0)
        return false;

    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes, calls) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && calls.renameFile(newPath.c_str(), path.c_str()) == 0)
    {
        syncFolder(folder);
        return true;
    }
    ::unlink(newPath.c_str());
    return false;
}
