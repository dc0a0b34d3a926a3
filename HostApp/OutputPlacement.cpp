#include "OutputPlacement.h"

#include "AudioFileNames.h"
#include "HostOptionValues.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::string numberedName(const std::string& path, std::int32_t number)
{
    std::string stem, extension;
    splitFileName(path, stem, extension);
    return joinPath(folderOfPath(path), stem + "(" + std::to_string(number) + ")" + extension);
}

// The first free "(n)" name of path with n >= from, and its n; 0 when none is free.
std::int32_t nextFreeNumber(const std::string& path, std::int32_t from, std::string& name)
{
    for (std::int32_t number = from; number <= kMaxNameNumber; ++number)
    {
        name = numberedName(path, number);
        if (nameIsFree(name))
            return number;
    }
    return 0;
}

// Copies the open source into a new hidden file in folder, with mode's permission bits, flushed
// to the disk. The new file's path, or "" (nothing left behind) when a step failed.
std::string copyToHiddenFile(int sourceFd, mode_t mode, const std::string& folder, const HostFileCalls& calls)
{
    // Short and fixed, so that a long destination name cannot make it too long for the folder.
    std::string hidden = joinPath(folder, ".mivohost-XXXXXX");
    const int fd = calls.createUniqueFile(hidden.data());
    if (fd < 0)
        return {};
    std::vector<char> buffer(kCopyChunkBytes);
    bool copied = true;
    while (copied)
    {
        const ssize_t got = ::read(sourceFd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            copied = got == 0;
            break;
        }
        copied = writeAllBytes(fd, buffer.data(), static_cast<std::size_t>(got), calls);
    }
    copied = copied && ::fchmod(fd, mode & 07777) == 0 && ::fsync(fd) == 0;
    copied = ::close(fd) == 0 && copied;
    if (!copied)
    {
        ::unlink(hidden.c_str());
        return {};
    }
    return hidden;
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
                           const ProtectedFile& isProtected, std::string* placedAt, const HostFileCalls& calls)
{
    struct stat sourceStatus{};
    if (calls.fileStatus(source.c_str(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode))
        return PlacementOutcome::Failed;
    const auto isProtectedFile = [&](const struct stat& status) {
        return (status.st_dev == sourceStatus.st_dev && status.st_ino == sourceStatus.st_ino) ||
               (isProtected && isProtected(status.st_dev, status.st_ino));
    };
    // What to do with the destination as it is now; false when the placement must fail.
    RenameMode mode = RenameMode::NoReplace;
    const auto decide = [&](bool& keepExisting) {
        keepExisting = false;
        struct stat status{};
        if (calls.fileStatus(destination.c_str(), &status) != 0)
        {
            mode = RenameMode::NoReplace;
            return errno == ENOENT;
        }
        if (!S_ISREG(status.st_mode))
            return false;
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
            return false;
        }
    };

    bool keepExisting = false;
    if (!decide(keepExisting))
        return PlacementOutcome::Failed;
    if (keepExisting)
        return PlacementOutcome::KeptExisting;

    const int sourceFd = calls.openFile(source.c_str(), O_RDONLY);
    if (sourceFd < 0)
        return PlacementOutcome::Failed;
    const std::string folder = folderOfPath(destination);
    const std::string hidden = copyToHiddenFile(sourceFd, sourceStatus.st_mode, folder, calls);
    ::close(sourceFd);
    if (hidden.empty())
        return PlacementOutcome::Failed;

    std::string target = destination;
    std::int32_t number = 0;
    PlacementOutcome outcome = PlacementOutcome::Failed;
    while (true)
    {
        if (mode == RenameMode::Numbered && target == destination)
        {
            number = nextFreeNumber(destination, number + 1, target);
            if (number == 0)
                break;
        }
        const int renamed = mode == RenameMode::Replace ? calls.renameFile(hidden.c_str(), target.c_str())
                                                        : calls.renameNoReplace(hidden.c_str(), target.c_str());
        if (renamed == 0)
        {
            outcome = PlacementOutcome::Placed;
            break;
        }
        if (mode == RenameMode::Replace || errno != EEXIST)
            break;
        // Something took the name since it was looked at; it is never replaced.
        if (mode == RenameMode::Numbered)
        {
            number = nextFreeNumber(destination, number + 1, target);
            if (number == 0)
                break;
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
            return PlacementOutcome::Failed;
        if (placedAt != nullptr)
            *placedAt = target;
    }
    else
    {
        ::unlink(hidden.c_str());
    }
    return outcome;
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

bool moveFileInto(const std::string& path, const std::string& folder, std::string* movedTo,
                  const HostFileCalls& calls)
{
    struct stat sourceStatus{};
    struct stat folderStatus{};
    if (calls.fileStatus(path.c_str(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode) ||
        calls.fileStatus(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode))
        return false;
    const std::string destination = joinPath(folder, groupBaseName(path, false));
    std::string target = destination;

    if (sourceStatus.st_dev == folderStatus.st_dev)
    {
        std::int32_t number = 0;
        bool renamed = false;
        while (!(renamed = calls.renameNoReplace(path.c_str(), target.c_str()) == 0))
        {
            if (errno == EXDEV)
                break;  // one device seen through two mounts: copy as across devices
            if (errno != EEXIST)
                return false;
            number = nextFreeNumber(destination, number + 1, target);
            if (number == 0)
                return false;
        }
        if (renamed)
        {
            // The rename is atomic: after a power failure the file is under one of its names.
            // Reported all the same: the move is not known to be stored.
            if (!syncFolder(folder, calls))
                return false;
            if (movedTo != nullptr)
                *movedTo = target;
            return true;
        }
    }

    target = destination;
    if (placeFile(path, destination, kIfFileExistsRename, {}, &target, calls) != PlacementOutcome::Placed)
        return false;
    ::unlink(path.c_str());
    if (movedTo != nullptr)
        *movedTo = target;
    return true;
}
