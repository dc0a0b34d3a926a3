/*
 * Lists the entries directly in a folder and keeps the regular files whose last write lies more
 * than kWatchSettleSeconds in the past. Each one is recorded with its device, inode, times and
 * identity, which tell it apart from a later file of the same name. scanWatchFolder reduces that
 * list to its paths.
 */
#include "WatchFolderScan.h"

#include "AudioFileNames.h"
#include "SourceIdentity.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

std::vector<ScannedFile> scanWatchedFiles(const std::string& folder)
{
    std::vector<ScannedFile> found;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return found;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
            std::strcmp(entry->d_name, kWatchFolderLockFileName) == 0)
            continue;
        const std::string path = joinPath(folder, entry->d_name);
        struct stat status{};
        // stat follows links, so a link to a regular file is taken under the link's own path,
        // while a dangling link or a folder is skipped.
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        // Whole seconds are compared against one clock reading taken before the loop, so a file
        // last written at now-40 is still skipped and one written at now-41 is taken.
        if (now - status.st_mtime <= kWatchSettleSeconds)
            continue;
        found.push_back(ScannedFile{path, status.st_dev, status.st_ino, status.st_mtime, fileIdentityOf(status),
                                    FileTimeStamp{static_cast<std::int64_t>(status.st_ctim.tv_sec),
                                                  static_cast<std::uint32_t>(status.st_ctim.tv_nsec)}});
    }
    ::closedir(listing);
    return found;
}

bool scanWatchFolder(const std::string& folder, std::vector<std::string>& paths)
{
    paths.clear();
    for (const ScannedFile& file : scanWatchedFiles(folder))
        paths.push_back(file.path);
    return !paths.empty();
}
