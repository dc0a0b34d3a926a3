#include "OutputPlacement.h"

#include "AudioFileNames.h"
#include "HostOptionValues.h"
#include "OutputNaming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace {

// The highest "(n)" tried before a placement gives up: a folder holding that many copies of one
// name is in a state no user wants more of.
constexpr std::int32_t kMaxNameNumber = 100000;
constexpr std::size_t kCopyChunkBytes = std::size_t{1} << 20;

bool nameIsFree(const std::string& path)
{
    struct stat status{};
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// path's name with "(number)" before its extension (its last extensionBytes bytes, or the name's
// own by kExtensionOfName). A name that cannot take the number within the folder's limit loses the
// end of its stem (whole characters) instead: a source of the longest name the file system allows
// must still find a free name beside an older file of that name.
std::string numberedName(const std::string& path, std::int32_t number, std::size_t extensionBytes)
{
    std::string stem, extension;
    if (extensionBytes == kExtensionOfName)
    {
        splitFileName(path, stem, extension);
    }
    else
    {
        const std::string name = path.substr(path.rfind('/') + 1);
        const std::size_t stemBytes = name.size() - std::min(extensionBytes, name.size());
        stem = name.substr(0, stemBytes);
        extension = name.substr(stemBytes);
    }
    const std::string folder = folderOfPath(path);
    const std::string suffix = "(" + std::to_string(number) + ")" + extension;
    const std::size_t limit = fileNameLimitBytes(folder);
    if (stem.size() + suffix.size() > limit && suffix.size() < limit)
        stem = utf8Prefix(stem, limit - suffix.size());
    return joinPath(folder, stem + suffix);
}

} // namespace

std::int32_t nextFreeNumber(const std::string& path, std::int32_t from, std::string& name,
                            std::size_t extensionBytes)
{
    for (std::int32_t number = from; number <= kMaxNameNumber; ++number)
    {
        name = numberedName(path, number, extensionBytes);
        if (nameIsFree(name))
            return number;
    }
    return 0;
}

namespace {

// Copies the whole content of the open source (from its start, whatever its position) into a new
// hidden file in folder, with the permission bits of source (its status), and with keepTimes its
// access and modification times, flushed to the disk. The new file's path, or "" (nothing left
// behind) when a step failed.
std::string copyToHiddenFile(int sourceFd, const struct stat& source, bool keepTimes, const std::string& folder,
                             const HostFileCalls& calls, int& error)
{
    // Short and fixed, so that a long destination name cannot make it too long for the folder.
    std::string hidden = joinPath(folder, ".mivohost-XXXXXX");
    const int fd = calls.createUniqueFile(hidden.data());
    if (fd < 0)
    {
        error = errno;
        return {};
    }
    std::vector<char> buffer(kCopyChunkBytes);
    bool copied = true;
    off_t offset = 0;
    const auto failed = [&error] {
        if (error == 0)
            error = errno != 0 ? errno : EIO;
        return false;
    };
    while (copied)
    {
        const ssize_t got = ::pread(sourceFd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            copied = got == 0 || failed();
            break;
        }
        offset += got;
        copied = writeAllBytes(fd, buffer.data(), static_cast<std::size_t>(got), calls) || failed();
    }
    // The times as the status read them before the copy, which reads the source and may touch its
    // access time.
    const timespec times[2] = {source.st_atim, source.st_mtim};
    copied = copied && ((::fchmod(fd, source.st_mode & 07777) == 0 && (!keepTimes || ::futimens(fd, times) == 0) &&
                         ::fsync(fd) == 0) ||
                        failed());
    copied = (::close(fd) == 0 || failed()) && copied;
    if (!copied)
    {
        ::unlink(hidden.c_str());
        return {};
    }
    return hidden;
}

std::string causeOf(int error)
{
    return std::generic_category().message(error != 0 ? error : EIO);
}

// How the copy goes into place.
enum class RenameMode
{
    NoReplace,  // the destination's own name, as long as nothing is there
    Replace,    // over the file at the destination (policy 0)
    Numbered,   // the first free "(n)" name
};

} // namespace

PlacementOutcome placeFile(const std::string& source, const std::string& destination, std::int32_t policy,
                           const ProtectedFile& isProtected, std::string* placedAt, const HostFileCalls& calls,
                           std::size_t extensionBytes, std::string* failure)
{
    // Opened first: what is copied is the file whose status decides, whatever takes its name.
    const int sourceFd = calls.openFile(source.c_str(), O_RDONLY);
    if (sourceFd < 0)
    {
        if (failure != nullptr)
            *failure = causeOf(errno) + ": " + source;
        return PlacementOutcome::Failed;
    }
    const PlacementOutcome outcome =
        placeOpenFile(sourceFd, destination, policy, isProtected, placedAt, calls, extensionBytes, failure);
    const int error = errno;
    ::close(sourceFd);
    errno = error;
    return outcome;
}

PlacementOutcome placeOpenFile(int sourceFd, const std::string& destination, std::int32_t policy,
                               const ProtectedFile& isProtected, std::string* placedAt, const HostFileCalls& calls,
                               std::size_t extensionBytes, std::string* failure, bool keepTimes)
{
    // Each failure says why with the path it concerns, where errno may say nothing.
    const auto fail = [failure](const std::string& cause) {
        if (failure != nullptr)
            *failure = cause;
        return PlacementOutcome::Failed;
    };
    struct stat sourceStatus{};
    if (::fstat(sourceFd, &sourceStatus) != 0)
        return fail(causeOf(errno) + ": the file to place");
    if (!S_ISREG(sourceStatus.st_mode))
        return fail("the file to place is not a regular file");
    const auto isProtectedFile = [&](const struct stat& status) {
        return (status.st_dev == sourceStatus.st_dev && status.st_ino == sourceStatus.st_ino) ||
               (isProtected && isProtected(status.st_dev, status.st_ino));
    };
    // What to do with the destination as it is now; false when the placement must fail.
    RenameMode mode = RenameMode::NoReplace;
    std::string cause;
    const auto decide = [&](bool& keepExisting) {
        keepExisting = false;
        struct stat status{};
        if (calls.fileStatus(destination.c_str(), &status) != 0)
        {
            mode = RenameMode::NoReplace;
            if (errno == ENOENT)
                return true;
            cause = causeOf(errno) + ": " + destination;
            return false;
        }
        if (!S_ISREG(status.st_mode))
        {
            cause = (S_ISDIR(status.st_mode) ? "a folder has the output's name: "
                                             : "something other than a file has the output's name: ") +
                    destination;
            return false;
        }
        if (isProtectedFile(status))
        {
            mode = RenameMode::Numbered;
            return true;
        }
        switch (policy)
        {
        case kIfFileExistsOverwrite:
            mode = RenameMode::Replace;
            return true;
        case kIfFileExistsRename:
            mode = RenameMode::Numbered;
            return true;
        case kIfFileExistsKeepExisting:
            keepExisting = true;
            return true;
        default:
            cause = "no rule for a name that exists: " + destination;
            return false;
        }
    };

    bool keepExisting = false;
    if (!decide(keepExisting))
        return fail(cause);
    if (keepExisting)
        return PlacementOutcome::KeptExisting;

    const std::string folder = folderOfPath(destination);
    int copyError = 0;
    const std::string hidden = copyToHiddenFile(sourceFd, sourceStatus, keepTimes, folder, calls, copyError);
    if (hidden.empty())
        return fail(causeOf(copyError) + ": " + destination);

    std::string target = destination;
    std::int32_t number = 0;
    PlacementOutcome outcome = PlacementOutcome::Failed;
    const std::string noFreeName = "no free numbered name up to (100000): " + destination;
    while (true)
    {
        if (mode == RenameMode::Numbered && target == destination)
        {
            number = nextFreeNumber(destination, number + 1, target, extensionBytes);
            if (number == 0)
            {
                cause = noFreeName;
                break;
            }
        }
        const int renamed = mode == RenameMode::Replace ? calls.renameFile(hidden.c_str(), target.c_str())
                                                        : calls.renameNoReplace(hidden.c_str(), target.c_str());
        if (renamed == 0)
        {
            outcome = PlacementOutcome::Placed;
            break;
        }
        if (mode == RenameMode::Replace || errno != EEXIST)
        {
            cause = causeOf(errno) + ": " + target;
            break;
        }
        // Something took the name since it was looked at; it is never replaced.
        if (mode == RenameMode::Numbered)
        {
            number = nextFreeNumber(destination, number + 1, target, extensionBytes);
            if (number == 0)
            {
                cause = noFreeName;
                break;
            }
            continue;
        }
        if (!decide(keepExisting))
            break;
        if (keepExisting)
        {
            outcome = PlacementOutcome::KeptExisting;
            break;
        }
    }
    if (outcome == PlacementOutcome::Placed)
    {
        // The source is still there; the caller must not remove it on the strength of a name
        // that a power failure could take away.
        if (!syncFolder(folder, calls))
            return fail(causeOf(errno) + ": " + target);
        if (placedAt != nullptr)
            *placedAt = target;
    }
    else
    {
        ::unlink(hidden.c_str());
    }
    return outcome == PlacementOutcome::Failed ? fail(cause) : outcome;
}

bool placeOutputFile(const std::string& source, const std::string& destination, std::int32_t policy,
                     const HostFileCalls& calls)
{
    return placeFile(source, destination, policy, {}, nullptr, calls) != PlacementOutcome::Failed;
}

std::string uniqueFileName(const std::string& path)
{
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0)
        return {};
    std::string name;
    return nextFreeNumber(path, 1, name) == 0 ? std::string() : name;
}
