// The free-space check before a job, with the volumes answered by the test.
#include "FreeSpaceCheck.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace {

constexpr std::uint64_t kGigabyte = 1000000000;
constexpr std::uint64_t kUnreadable = ~std::uint64_t{0};  // the volume query fails

struct SpaceCase
{
    std::string name;
    bool twoDevices;
    std::uint64_t tempAvailable;
    std::uint64_t destAvailable;  // only asked on two devices
    std::int32_t result;
    std::string messageAfterFirstFile;  // the message after "…process file:\n" + first file; or the whole message
};

void PrintTo(const SpaceCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string kAccessError = "Access error! Please check destination and temp folders accessibility.";

// Two sparse inputs of 3 000 000 000 bytes each, a Temp and a destination folder, and file system
// calls that put the destination on another device when asked and report the available space
// that a case gives.
class SpaceFiles : public testing::Test
{
protected:
    SpaceFiles()
    {
        for (const std::string& file : {first, second})
        {
            const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::ftruncate(fd, 3000000000), 0);
            ::close(fd);
        }
        std::filesystem::create_directories(temp);
        std::filesystem::create_directories(dest);
    }

    HostFileCalls callsFor(const SpaceCase& c) const
    {
        HostFileCalls calls;
        calls.fileStatus = [this, c](const char* path, struct stat* status) {
            const int result = ::stat(path, status);
            if (result == 0 && c.twoDevices && path == dest)
                status->st_dev += 1;
            return result;
        };
        const std::map<std::string, std::uint64_t> available = {{temp, c.tempAvailable}, {dest, c.destAvailable}};
        calls.volumeStatus = [available](const char* path, struct statvfs* status) {
            const auto found = available.find(path);
            if (found == available.end() || found->second == kUnreadable)
            {
                errno = EIO;
                return -1;
            }
            *status = {};
            status->f_frsize = 4096;
            status->f_bavail = found->second / 4096;
            return 0;
        };
        return calls;
    }

    TempFolder folder;
    const std::string first = folder / "Mix.L.wav";
    const std::string second = folder / "Mix.R.wav";
    const std::string temp = folder / "Temp";
    const std::string dest = folder / "Destination";
};

class FreeSpace : public SpaceFiles, public testing::WithParamInterface<SpaceCase>
{
};

TEST_P(FreeSpace, CountsBothCopiesOnOneVolumeAndEachOnTwo)
{
    const SpaceCase& c = GetParam();
    std::string message = "left over";
    EXPECT_EQ(checkFreeSpace({first, second}, temp, dest, message, callsFor(c)), c.result);
    if (c.result == kFreeSpaceShort)
        EXPECT_EQ(message,
                  "There is not enough free space to process file:\n" + first + ".\n\n" + c.messageAfterFirstFile);
    else
        EXPECT_EQ(message, c.messageAfterFirstFile);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, FreeSpace,
    testing::Values(
        SpaceCase{"OneVolumeShort", false, 5 * kGigabyte, 0, kFreeSpaceShort,
                  "At least 12000 MB required to process the file."},
        SpaceCase{"OneVolumeEnough", false, 13 * kGigabyte, 0, kFreeSpaceEnough, ""},
        SpaceCase{"TwoDevicesDestinationShort", true, 100 * kGigabyte, 5 * kGigabyte, kFreeSpaceShort,
                  "Not enough free space to store the destination file.\n"
                  "At least 6000 MB required to process the file."},
        SpaceCase{"TwoDevicesTempShort", true, 5 * kGigabyte, 100 * kGigabyte, kFreeSpaceShort,
                  "Not enough free space to store the temp file.\nAt least 6000 MB required to process the file."},
        SpaceCase{"TwoDevicesBothShort", true, 1 * kGigabyte, 2 * kGigabyte, kFreeSpaceShort,
                  "Not enough free space to store the temp file.\nNot enough free space to store the destination "
                  "file.\nAt least 6000 MB required to process the file."},
        SpaceCase{"TwoDevicesEachEnough", true, 7 * kGigabyte, 7 * kGigabyte, kFreeSpaceEnough, ""},
        SpaceCase{"TempVolumeUnreadable", false, kUnreadable, 0, kFreeSpaceAccessError, kAccessError},
        SpaceCase{"DestinationVolumeUnreadable", true, 100 * kGigabyte, kUnreadable, kFreeSpaceAccessError,
                  kAccessError}),
    [](const testing::TestParamInfo<SpaceCase>& info) { return info.param.name; });

TEST_F(SpaceFiles, MissingInputOrFolderIsAnAccessError)
{
    const HostFileCalls calls = callsFor({"", false, 100 * kGigabyte, 100 * kGigabyte, 0, ""});
    std::string message;
    EXPECT_EQ(checkFreeSpace({first, folder / "gone.wav"}, temp, dest, message, calls), kFreeSpaceAccessError);
    EXPECT_EQ(message, kAccessError);
    EXPECT_EQ(checkFreeSpace({first}, folder / "NoTemp", dest, message, calls), kFreeSpaceAccessError);
    EXPECT_EQ(checkFreeSpace({first}, temp, "", message, calls), kFreeSpaceAccessError);
    EXPECT_EQ(checkFreeSpace({first}, temp, dest, message, calls), kFreeSpaceEnough);
    EXPECT_EQ(message, "");
}

} // namespace
