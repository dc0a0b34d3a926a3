#include "FreeSpaceCheck.h"

#include "HostFolders.h"
#include "MetadataTransfer.h"

#include <system_error>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr const char* kAccessErrorText = "Access error! Please check destination and temp folders accessibility.";
constexpr std::uint64_t kBytesPerMegabyte = 1000000;

// Sums that saturate instead of wrapping: a saturated need is never met.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::optional<std::uint64_t> availableBytes(const std::string& folder, const HostFileCalls& calls)
{
    struct statvfs volume{};
    if (calls.volumeStatus(folder.c_str(), &volume) != 0)
        return std::nullopt;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(volume.f_bavail),
                               static_cast<std::uint64_t>(volume.f_frsize), &bytes))
        return std::numeric_limits<std::uint64_t>::max();
    return bytes;
}

} // namespace

std::int32_t checkFreeSpace(const std::vector<std::string>& files, const std::string& tempFolder,
                            const std::string& destFolder, std::string& message, const HostFileCalls& calls)
{
    message = kAccessErrorText;

    // A folder that is missing or takes no new file fails the job only after both passes, however
    // much room it has: it is named, with the cause, before they run.
    const std::pair<const std::string*, const char*> writtenFolders[] = {
        {&tempFolder, kTemporaryNotWritableText}, {&destFolder, kDestinationNotWritableText}};
    struct stat tempStatus{};
    struct stat destStatus{};
    for (struct stat* status : {&tempStatus, &destStatus})
    {
        const auto& [folder, text] = writtenFolders[status == &tempStatus ? 0 : 1];
        if (calls.fileStatus(folder->c_str(), status) != 0)
        {
            message = std::string(text) + "\n" + std::generic_category().message(errno) + ": " + *folder;
            return kFreeSpaceAccessError;
        }
    }
    const bool oneVolume = tempStatus.st_dev == destStatus.st_dev;

    for (const auto& [folder, text] : writtenFolders)
    {
        int error = 0;
        if (probeFolderWritable(*folder, calls, &error) != kFolderWritable)
        {
            message = std::string(text) + "\n" +
                      (error != 0 ? std::generic_category().message(error) : std::string("Not a folder")) + ": " +
                      *folder;
            return kFreeSpaceAccessError;
        }
    }

    // Each output: its source's size and what its metadata adds. A WAV output's metadata is saved
    // into a complete new copy beside it in the Temp folder, one output at a time, so the Temp
    // folder needs room for the largest such copy on top of all outputs.
    std::uint64_t totalBytes = 0;
    std::uint64_t largestRewriteBytes = 0;
    for (const std::string& file : files)
    {
        struct stat status{};
        if (calls.fileStatus(file.c_str(), &status) != 0 || status.st_size < 0)
            return kFreeSpaceAccessError;
        const std::uint64_t growthBytes = metadataGrowthBytes(file);
        const std::uint64_t outputBytes = saturatingAdd(static_cast<std::uint64_t>(status.st_size), growthBytes);
        totalBytes = saturatingAdd(totalBytes, outputBytes);
        if (growthBytes > 0)
            largestRewriteBytes = std::max(largestRewriteBytes, outputBytes);
    }

    const std::optional<std::uint64_t> tempAvailable = availableBytes(tempFolder, calls);
    if (!tempAvailable)
        return kFreeSpaceAccessError;

    // On one volume the temporary and the finished copy share the space (a metadata copy exists
    // only while the finished copies of the outputs after it do not yet).
    std::uint64_t neededBytes = totalBytes;
    bool tempOk = false;
    bool destOk = false;
    std::optional<std::uint64_t> destAvailable;  // asked on two volumes only
    if (oneVolume)
    {
        neededBytes = saturatingAdd(totalBytes, totalBytes);
        tempOk = destOk = *tempAvailable >= neededBytes;
    }
    else
    {
        destAvailable = availableBytes(destFolder, calls);
        if (!destAvailable)
            return kFreeSpaceAccessError;
        const std::uint64_t tempNeededBytes = saturatingAdd(totalBytes, largestRewriteBytes);
        tempOk = *tempAvailable >= tempNeededBytes;
        destOk = *destAvailable >= totalBytes;
        if (!tempOk)
            neededBytes = tempNeededBytes;
    }

    if (tempOk && destOk)
    {
        message.clear();
        return kFreeSpaceEnough;
    }
    message = "There is not enough free space to process file:\n" + (files.empty() ? std::string() : files.front()) +
              ".\n\n";
    if (!oneVolume && !tempOk)
        message += "Not enough free space to store the temp file.\n";
    if (!oneVolume && !destOk)
        message += "Not enough free space to store the destination file.\n";
    message += "At least " + std::to_string(neededBytes / kBytesPerMegabyte) + " MB required to process the file.";
    // What each short folder has, so that the user knows which volume to clear and by how much.
    const auto freeLine = [](std::uint64_t bytes, const std::string& folder) {
        return "\n" + std::to_string(bytes / kBytesPerMegabyte) + " MB free: " + folder;
    };
    if (!tempOk)
        message += freeLine(*tempAvailable, tempFolder);
    if (!oneVolume && !destOk)
        message += freeLine(*destAvailable, destFolder);
    return kFreeSpaceShort;
}
