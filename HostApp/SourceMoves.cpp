#include "SourceMoves.h"

#include "AudioFileNames.h"
#include "HostOptionValues.h"
#include "OutputPlacement.h"
#include "SourceIdentity.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Short and fixed, so that a source of the longest name still has a private name in its folder.
constexpr char kClaimNameTemplate[] = ".mivohost-claim-XXXXXX";

SourceAct failed(std::string at, int error)
{
    return SourceAct{SourceActOutcome::Failed, std::move(at), error};
}

// Puts the file at claimed back under path, or under path's first free "(n)" name when another
// file has path by now. Where it ends up: claimed itself when no rename succeeded.
std::string putBack(const std::string& claimed, const std::string& path, const HostFileCalls& calls)
{
    if (calls.renameNoReplace(claimed.c_str(), path.c_str()) == 0)
        return path;
    std::int32_t number = 0;
    std::string name;
    while (errno == EEXIST && (number = nextFreeNumber(path, number + 1, name)) != 0)
    {
        if (calls.renameNoReplace(claimed.c_str(), name.c_str()) == 0)
            return name;
    }
    return claimed;
}

// Takes whatever has path's name away under a private name in its folder and checks it against
// expected. The private path when it holds the file expected; otherwise "" and *act says what
// happened (the file found put back where it says).
std::string claim(const std::string& path, const ExpectedFile& expected, const HostFileCalls& calls, SourceAct& act)
{
    std::string claimed = joinPath(folderOfPath(path), kClaimNameTemplate);
    // The name is reserved by creating it; the rename then replaces our own empty file.
    const int reserved = calls.createUniqueFile(claimed.data());
    if (reserved < 0)
    {
        act = failed(path, errno);
        return {};
    }
    ::close(reserved);
    if (calls.renameFile(path.c_str(), claimed.c_str()) != 0)
    {
        const int error = errno;
        calls.removeFile(claimed.c_str());
        act = error == ENOENT ? SourceAct{SourceActOutcome::NotExpected, {}, 0} : failed(path, error);
        return {};
    }
    struct stat status{};
    if (calls.fileStatus(claimed.c_str(), &status) == 0 && S_ISREG(status.st_mode) && expected(status))
        return claimed;
    act = SourceAct{SourceActOutcome::NotExpected, putBack(claimed, path, calls), 0};
    return {};
}

// The claimed file back under path after an act on it failed with error.
SourceAct giveBack(const std::string& claimed, const std::string& path, int error, const HostFileCalls& calls)
{
    return failed(putBack(claimed, path, calls), error);
}

// Renames claimed into destination, or its first free "(n)" name. 0 when renamed (*target: where),
// else the error (EXDEV: another device).
int renameInto(const std::string& claimed, const std::string& destination, std::string& target,
               const HostFileCalls& calls)
{
    target = destination;
    std::int32_t number = 0;
    while (calls.renameNoReplace(claimed.c_str(), target.c_str()) != 0)
    {
        if (errno != EEXIST)
            return errno;
        number = nextFreeNumber(destination, number + 1, target);
        if (number == 0)
            return EEXIST;
    }
    return 0;
}

// Copies the claimed file into destination's folder (policy 1) from a descriptor of it, with its
// permission bits and times, as a rename would keep them, then removes it.
SourceAct copyAcross(const std::string& claimed, const std::string& path, const std::string& destination,
                     const HostFileCalls& calls)
{
    const int fd = calls.openFile(claimed.c_str(), O_RDONLY);
    if (fd < 0)
        return giveBack(claimed, path, errno, calls);
    std::string placedAt;
    const PlacementOutcome outcome = placeOpenFile(fd, destination, kIfFileExistsRename, {}, &placedAt, calls,
                                                   kExtensionOfName, nullptr, true);
    const int error = errno;
    ::close(fd);
    if (outcome != PlacementOutcome::Placed)
        return giveBack(claimed, path, error != 0 ? error : EIO, calls);
    if (calls.removeFile(claimed.c_str()) != 0)
    {
        // The copy is stored; the source goes back to its name, remembered as not moved, rather
        // than stay under a name nobody knows.
        return giveBack(claimed, path, errno, calls);
    }
    return SourceAct{SourceActOutcome::Done, placedAt, 0};
}

} // namespace

ExpectedFile expectedIdentity(const FileIdentity& identity)
{
    return [identity](const struct stat& status) { return fileIdentityOf(status) == identity; };
}

SourceAct moveSourceInto(const std::string& path, const std::string& folder, const ExpectedFile& expected,
                         const HostFileCalls& calls)
{
    struct stat folderStatus{};
    if (calls.fileStatus(folder.c_str(), &folderStatus) != 0)
        return failed(path, errno);
    if (!S_ISDIR(folderStatus.st_mode))
        return failed(path, ENOTDIR);
    SourceAct act;
    const std::string claimed = claim(path, expected, calls, act);
    if (claimed.empty())
        return act;

    const std::string destination = joinPath(folder, groupBaseName(path, false));
    std::string target;
    const int error = renameInto(claimed, destination, target, calls);
    if (error == EXDEV)
        return copyAcross(claimed, path, destination, calls);
    if (error != 0)
        return giveBack(claimed, path, error, calls);
    // The rename is atomic: after a power failure the file is under one of its names. It has left
    // the source's name, so the move is done; the failed flush is reported beside it.
    const int syncError = syncFolder(folder, calls) ? 0 : (errno != 0 ? errno : EIO);
    return SourceAct{SourceActOutcome::Done, target, syncError};
}

SourceAct deleteSource(const std::string& path, const ExpectedFile& expected, const HostFileCalls& calls)
{
    SourceAct act;
    const std::string claimed = claim(path, expected, calls, act);
    if (claimed.empty())
        return act;
    if (calls.removeFile(claimed.c_str()) != 0)
        return giveBack(claimed, path, errno, calls);
    return SourceAct{SourceActOutcome::Done, {}, 0};
}
