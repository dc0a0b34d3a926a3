/*
 * Replaces a file's content by writing a hidden, uniquely named file in the same folder, flushing
 * it, renaming it onto the path and then flushing the folder. The rename happens only after the
 * new bytes are flushed, so the path holds either the old file or the whole new one.
 */
#include "FileReplacement.h"

#include "AudioFileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool replaceFileContents(const std::string& path, std::string_view bytes, const HostFileCalls& calls)
{
    const std::string folder = folderOfPath(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty())
        return false;

    // Hidden and in the same folder, so the rename stays on one file system.
    std::string newPath = (folder == "/" ? "/" : folder + "/") + "." + name + ".XXXXXX";
    const int fd = calls.createUniqueFile(newPath.data());
    if (fd < 0)
        return false;

    // The chain stops at the first failing step, but close below still runs.
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAllBytes(fd, bytes.data(), bytes.size(), calls) && ::fsync(fd) == 0;
    // close's own result counts too, because POSIX close may report an error.
    written = ::close(fd) == 0 && written;
    if (written && calls.renameFile(newPath.c_str(), path.c_str()) == 0)
        return syncFolder(folder, calls);
    ::unlink(newPath.c_str());
    return false;
}
