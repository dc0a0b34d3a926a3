/*
 * Builds comparable identities from stat results and checks a path against one, so a replaced or
 * rewritten source is noticed.
 */
#include "SourceIdentity.h"

FileIdentity fileIdentityOf(const struct stat& status)
{
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size),
                        FileTimeStamp{static_cast<std::int64_t>(status.st_mtim.tv_sec),
                                      static_cast<std::uint32_t>(status.st_mtim.tv_nsec)}};
}

bool pathStillNames(const std::string& path, const FileIdentity& identity)
{
    struct stat status{};
    // A changed device, inode, size or modification time makes this false.
    return ::stat(path.c_str(), &status) == 0 && fileIdentityOf(status) == identity;
}

std::string descriptorPath(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}
