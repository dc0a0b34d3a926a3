// The free-space check before a job, with the volumes answered by the test.
#include "FreeSpaceCheck.h"

#include "SoundFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace {

// Decimal units, as in the messages: a volume reporting 5 * kGigabyte bytes free reads "5000 MB
// free".
constexpr std::uint64_t kGigabyte = 1000000000;
// The all-ones value no real volume reports; callsFor turns it into a failing volume query, with
// errno set to EIO.
constexpr std::uint64_t kUnreadable = ~std::uint64_t{0};  // the volume query fails

// One volume case: the two 3 000 000 000-byte inputs against Temp and destination folders, on one
// device or two.
struct SpaceCase
{
    std::string name;
    bool twoDevices;
    std::uint64_t tempAvailable;
    std::uint64_t destAvailable;  // only asked on two devices
    // The checkFreeSpace result expected: kFreeSpaceShort, kFreeSpaceEnough or
    // kFreeSpaceAccessError.
    std::int32_t result;
    // The message after "…process file:\n" + first file, or the whole message; "<temp>" and
    // "<dest>" stand for the folders.
    std::string messageAfterFirstFile;
};

// GoogleTest prints a parameter with this overload, so a failing case is shown by its name.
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
    // ftruncate extends the empty files without writing data, so on file systems that support
    // sparse files the inputs report 3 GB each while taking next to no disk space.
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

    // The returned calls replace only how the check sees devices and free space; the inputs and
    // folders are still stat'ed for real, so a missing path fails as it would outside the test.
    HostFileCalls callsFor(const SpaceCase& c) const
    {
        HostFileCalls calls;
        // The case is captured by value, so the calls stay valid after the SpaceCase argument is
        // gone.
        calls.fileStatus = [this, c](const char* path, struct stat* status) {
            const int result = ::stat(path, status);
            // path is compared with the dest string by contents; only that exact path gets another
            // device number, which makes the check treat Temp and destination as separate volumes.
            if (result == 0 && c.twoDevices && path == dest)
                status->st_dev += 1;
            return result;
        };
        // Only the exact Temp and destination paths have a volume; a query for any other path
        // fails as unreadable.
        const std::map<std::string, std::uint64_t> available = {{temp, c.tempAvailable}, {dest, c.destAvailable}};
        calls.volumeStatus = [available](const char* path, struct statvfs* status) {
            const auto found = available.find(path);
            if (found == available.end() || found->second == kUnreadable)
            {
                errno = EIO;
                return -1;
            }
            // Blocks of a kilobyte: the free megabytes the message names come out whole.
            *status = {};
            // With blocks of 1000 bytes, 5 000 000 000 bytes become 5 000 000 blocks, and the free
            // megabytes in the message come out as 5000.
            status->f_frsize = 1000;
            status->f_bavail = found->second / 1000;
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
    // The message starts non-empty, so the enough cases also show that checkFreeSpace empties it.
    EXPECT_EQ(checkFreeSpace({first, second}, temp, dest, message, callsFor(c)), c.result);
    std::string expected = c.messageAfterFirstFile;
    // Each placeholder is replaced at its first occurrence only; no case names a folder twice.
    for (const auto& [token, path] : {std::pair<std::string, std::string>{"<temp>", temp}, {"<dest>", dest}})
        if (const std::size_t at = expected.find(token); at != std::string::npos)
            expected.replace(at, token.size(), path);
    // A short result adds a fixed lead naming the first input; access errors and enough results
    // are compared whole. On one volume each 6000 MB of input is counted twice, 12000 MB; on two
    // devices 6000 MB is counted on each.
    if (c.result == kFreeSpaceShort)
        EXPECT_EQ(message, "There is not enough free space to process file:\n" + first + ".\n\n" + expected);
    else
        EXPECT_EQ(message, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, FreeSpace,
    testing::Values(
        SpaceCase{"OneVolumeShort", false, 5 * kGigabyte, 0, kFreeSpaceShort,
                  "At least 12000 MB required to process the file.\n5000 MB free: <temp>"},
        SpaceCase{"OneVolumeEnough", false, 13 * kGigabyte, 0, kFreeSpaceEnough, ""},
        SpaceCase{"TwoDevicesDestinationShort", true, 100 * kGigabyte, 5 * kGigabyte, kFreeSpaceShort,
                  "Not enough free space to store the destination file.\n"
                  "At least 6000 MB required to process the file.\n5000 MB free: <dest>"},
        SpaceCase{"TwoDevicesTempShort", true, 5 * kGigabyte, 100 * kGigabyte, kFreeSpaceShort,
                  "Not enough free space to store the temp file.\nAt least 6000 MB required to process the file.\n"
                  "5000 MB free: <temp>"},
        SpaceCase{"TwoDevicesBothShort", true, 1 * kGigabyte, 2 * kGigabyte, kFreeSpaceShort,
                  "Not enough free space to store the temp file.\nNot enough free space to store the destination "
                  "file.\nAt least 6000 MB required to process the file.\n1000 MB free: <temp>\n2000 MB free: <dest>"},
        SpaceCase{"TwoDevicesEachEnough", true, 7 * kGigabyte, 7 * kGigabyte, kFreeSpaceEnough, ""},
        SpaceCase{"TempVolumeUnreadable", false, kUnreadable, 0, kFreeSpaceAccessError, kAccessError},
        SpaceCase{"DestinationVolumeUnreadable", true, 100 * kGigabyte, kUnreadable, kFreeSpaceAccessError,
                  kAccessError}),
    [](const testing::TestParamInfo<SpaceCase>& info) { return info.param.name; });

TEST_F(SpaceFiles, MissingInputOrFolderIsAnAccessError)
{
    // The name and result of this case are not read; it only gives both volumes plenty of room.
    const HostFileCalls calls = callsFor({"", false, 100 * kGigabyte, 100 * kGigabyte, 0, ""});
    std::string message;
    // The second input does not exist, so the file list alone makes this an access error.
    EXPECT_EQ(checkFreeSpace({first, folder / "gone.wav"}, temp, dest, message, calls), kFreeSpaceAccessError);
    EXPECT_EQ(message, kAccessError);
    // The same message variable, still holding the access error, must come back empty when the
    // check passes.
    EXPECT_EQ(checkFreeSpace({first}, temp, dest, message, calls), kFreeSpaceEnough);
    EXPECT_EQ(message, "");
}

// A missing Temp or destination folder is named with its cause, as one that takes no new file is.
TEST_F(SpaceFiles, AMissingFolderIsNamedWithItsCause)
{
    // Both volumes have 100 GB, so only the missing folders can make these checks fail.
    const HostFileCalls calls = callsFor({"", false, 100 * kGigabyte, 100 * kGigabyte, 0, ""});
    const std::string noTemp = folder / "NoTemp";
    const std::string noDest = folder / "NoDestination";
    const struct
    {
        std::string temp;
        std::string dest;
        // The cause text is the C library's wording for ENOENT, followed by the missing path.
        std::string expected;
    } cases[] = {
        {noTemp, dest, std::string(kTemporaryNotWritableText) + "\nNo such file or directory: " + noTemp},
        {temp, noDest, std::string(kDestinationNotWritableText) + "\nNo such file or directory: " + noDest},
        {noTemp, noDest, std::string(kTemporaryNotWritableText) + "\nNo such file or directory: " + noTemp},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(checkFreeSpace({first}, c.temp, c.dest, message, calls), kFreeSpaceAccessError);
        EXPECT_EQ(message, c.expected);
    }
}

// A WAV output is larger than its source by its metadata, which is saved into a new copy of the
// output in the Temp folder: a Temp folder with room for the audio but not for that is short.
struct GrowthCase
{
    std::string name;
    int format;
    bool twoDevices;
    // The space of the Temp and destination volumes, from the source's size and its output's
    // (the source's size, its non-audio bytes once more and 64 KiB, for WAV files).
    std::function<std::uint64_t(std::uint64_t source, std::uint64_t output)> tempAvailable;
    std::function<std::uint64_t(std::uint64_t source, std::uint64_t output)> destAvailable;
    std::int32_t result;
    std::string shortLine;  // the line naming the short volume on two devices
};

void PrintTo(const GrowthCase& c, std::ostream* out)
{
    *out << c.name;
}

class MetadataGrowth : public SpaceFiles, public testing::WithParamInterface<GrowthCase>
{
};

TEST_P(MetadataGrowth, CountsWhatTheMetadataAddsToAWavOutput)
{
    const GrowthCase& c = GetParam();
    // A one-second stereo file at 48 kHz with a title string, so the WAV carries a header and
    // metadata besides its audio.
    const std::string source = folder / "Take.wav";
    constexpr std::int64_t kFrames = 48000;
    writeSoundFile(source, c.format, 2, 48000, kFrames, rampSample, {{SF_STR_TITLE, "Take"}});
    const std::uint64_t sourceBytes = std::filesystem::file_size(source);
    // 48000 frames, 2 channels, 3 bytes a sample for 24-bit PCM: 288000 audio bytes.
    const std::uint64_t audioBytes = kFrames * 2 * 3;
    const bool wav = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    // For WAV the non-audio bytes are counted a second time plus 65536; a WAV source of 288200
    // bytes gives 288200 + 200 + 65536 = 353936. Other formats stay at the source size.
    const std::uint64_t outputBytes = wav ? sourceBytes + (sourceBytes - audioBytes) + 65536 : sourceBytes;

    // callsFor is used here only for its device numbers; the volume query is replaced below.
    HostFileCalls calls = callsFor({"", c.twoDevices, 0, 0, 0, ""});
    const std::uint64_t tempBytes = c.tempAvailable(sourceBytes, outputBytes);
    const std::uint64_t destBytes = c.destAvailable(sourceBytes, outputBytes);
    // One-byte blocks make the free space exact to the byte, so a threshold one byte off would
    // change the result. Any path other than Temp is answered with the destination's bytes.
    calls.volumeStatus = [&](const char* path, struct statvfs* status) {
        *status = {};
        status->f_frsize = 1;
        status->f_bavail = path == temp ? tempBytes : destBytes;
        return 0;
    };
    std::string message;
    EXPECT_EQ(checkFreeSpace({source}, temp, dest, message, calls), c.result);
    if (c.result == kFreeSpaceShort)
    {
        // rfind at position 0 tests only that the message begins with the lead and the line naming
        // the short volume; the rest of the message is not compared.
        EXPECT_EQ(message.rfind("There is not enough free space to process file:\n" + source + ".\n\n" + c.shortLine, 0),
                  0u)
            << message;
    }
}

constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
using Sizes = std::function<std::uint64_t(std::uint64_t, std::uint64_t)>;
// Room for two copies of the source but not of the output, which is at least 65536 bytes larger
// for WAV.
const Sizes kAudioTwiceAndABit = [](std::uint64_t source, std::uint64_t) { return 2 * source + 1000; };
const Sizes kOutputTwice = [](std::uint64_t, std::uint64_t output) { return 2 * output; };
// On a separate Temp volume, room for one source copy is short of even one output.
const Sizes kAudioAndABit = [](std::uint64_t source, std::uint64_t) { return source + 1000; };
// Room for exactly one output: enough for a destination and for an AIFF Temp, short for a WAV
// Temp, which also needs room for the metadata copy.
const Sizes kOutputOnce = [](std::uint64_t, std::uint64_t output) { return output; };
const Sizes kPlenty = [](std::uint64_t, std::uint64_t) { return 100 * kGigabyte; };

// Together the cases show a WAV Temp on its own device needs twice the output, while an AIFF
// output, which gets no metadata, needs only its own size on each volume.
INSTANTIATE_TEST_SUITE_P(
    Outputs, MetadataGrowth,
    testing::Values(
        GrowthCase{"OneVolumeWithRoomForTheAudioOnly", kWav24, false, kAudioTwiceAndABit, kPlenty, kFreeSpaceShort, ""},
        GrowthCase{"OneVolumeWithRoomForTheOutputs", kWav24, false, kOutputTwice, kPlenty, kFreeSpaceEnough, ""},
        GrowthCase{"TempWithRoomForTheAudioOnly", kWav24, true, kAudioAndABit, kPlenty, kFreeSpaceShort,
                   "Not enough free space to store the temp file.\n"},
        GrowthCase{"TempWithRoomForTheOutputButNotItsMetadataCopy", kWav24, true, kOutputOnce, kPlenty,
                   kFreeSpaceShort, "Not enough free space to store the temp file.\n"},
        GrowthCase{"TempWithRoomForTheOutputAndItsCopy", kWav24, true, kOutputTwice, kOutputOnce, kFreeSpaceEnough,
                   ""},
        GrowthCase{"DestinationWithRoomForTheAudioOnly", kWav24, true, kPlenty, kAudioAndABit, kFreeSpaceShort,
                   "Not enough free space to store the destination file.\n"},
        GrowthCase{"AiffGetsNoMetadata", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true, kOutputOnce, kOutputOnce,
                   kFreeSpaceEnough, ""}),
    [](const testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

} // namespace
