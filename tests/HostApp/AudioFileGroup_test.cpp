// The audio group of a job: opening, reading blocks, temporary outputs, their failures.
#include "AudioFileGroup.h"

#include "AudioFileNames.h"
#include "HostJobSettings.h"
#include "NamedCase.h"
#include "SoundFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// One step of a 16-bit file: the coarsest encoding in these tests.
constexpr float kSixteenBitStep = 1.0f / 32768.0f;

// Counts this process's open descriptors by listing /proc/self/fd. The listing's own descriptor is
// counted too, but it adds the same one to every call, so comparing two counts stays meaningful.
std::size_t openDescriptorCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Files of a test in a temporary folder, and the group under test.
class GroupFiles : public testing::Test
{
public:
    // Each test gets the Temp subfolder up front, so openOutputs has an existing folder to create
    // temporaries in.
    GroupFiles() { std::filesystem::create_directories(tempFolder()); }

    // Writes name in the folder; member m of a pair or group holds the ramp of channel m.
    std::string write(const std::string& name, int format, int channels, int rate, std::int64_t frames,
                      int firstChannel = 0, const SoundStrings& strings = {})
    {
        // Each file gets a ramp shifted to channel firstChannel + channel. Member m of a split
        // group therefore carries the same samples as channel m of one interleaved file, and one
        // rampSample check fits both layouts.
        const std::string path = folder / name;
        writeSoundFile(
            path, format, channels, rate, frames,
            [firstChannel](std::int64_t frame, int channel) { return rampSample(frame, firstChannel + channel); },
            strings);
        return path;
    }

    // Mono members with the given names, member m holding the ramp of channel m.
    std::vector<std::string> writeMembers(const std::vector<std::string>& names, int format, int rate,
                                          std::int64_t frames)
    {
        // Member m is written with firstChannel = m: the left member holds channel 0's ramp, the
        // right member channel 1's, and so on.
        std::vector<std::string> paths;
        for (std::size_t member = 0; member < names.size(); ++member)
            paths.push_back(write(names[member], format, 1, rate, frames, static_cast<int>(member)));
        return paths;
    }

    std::string tempFolder() const { return folder / "Temp"; }

    // Only the temporary folder is set; every other job setting keeps its default.
    HostJobSettings jobWithTemp(const std::string& temp) const
    {
        HostJobSettings job;
        job.tempFolder = temp;
        return job;
    }

    // Copies every block from the inputs to the outputs, the first block from frame offset on.
    void copyThrough(std::int32_t channels, std::int32_t offset = 0)
    {
        // The offset goes to the first writeBlock call only; later blocks are written whole. The
        // ASSERT inside the loop ends the copy at the first failed write. The final check makes
        // sure the loop stopped at the end and not on a read error.
        std::int32_t frames = 0;
        bool first = true;
        while (group.readBlock(frames))
        {
            for (std::int32_t channel = 0; channel < channels; ++channel)
                std::copy(group.inputBuffers()[channel], group.inputBuffers()[channel] + frames,
                          group.outputBuffers()[channel]);
            ASSERT_TRUE(group.writeBlock(frames, first ? offset : 0));
            first = false;
        }
        EXPECT_FALSE(group.readFailed());
    }

    TempFolder folder;
    // Built without HostFileCalls, so the group uses its default file calls; the failure fixtures
    // below inject their own.
    AudioFileGroup group;
};

// ---------------------------------------------------------------------------
// Reading blocks

struct BlockCase
{
    std::string name;
    std::vector<std::string> files;
    int format;
    int channelsPerFile;
    int rate;
    std::int64_t frames;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const BlockCase& c, std::ostream* out)
{
    *out << c.name;
}

class BlockReading : public GroupFiles, public testing::WithParamInterface<BlockCase>
{
};

// Reads the whole group twice, with a rewind in between. Every frame must arrive once, in order,
// and at the right channel.
TEST_P(BlockReading, DeliversEveryFrameOnceInOneSecondBlocks)
{
    const BlockCase& c = GetParam();
    // One file is written interleaved with channelsPerFile channels; several files become mono
    // members, so the channel count is members times channels per file.
    const std::vector<std::string> paths =
        c.files.size() == 1 ? std::vector<std::string>{write(c.files[0], c.format, c.channelsPerFile, c.rate, c.frames)}
                            : writeMembers(c.files, c.format, c.rate, c.frames);
    ASSERT_TRUE(group.openGroup(paths));

    std::int32_t rate = 0, channels = 0, block = 0;
    std::int64_t frames = 0;
    ASSERT_TRUE(group.getGroupInfo(rate, frames, channels, block));
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(channels, c.channelsPerFile * static_cast<int>(c.files.size()));
    // The block size equals the sample rate, so each full block holds one second of audio.
    EXPECT_EQ(block, c.rate);

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "first pass" : "after rewinding");
        std::int64_t position = 0;
        std::int32_t got = 0;
        std::int32_t lastBlockFrames = 0;
        while (group.readBlock(got))
        {
            ASSERT_GT(got, 0);
            // A block never holds more frames than the size reported by getGroupInfo.
            ASSERT_LE(got, block);
            std::int64_t wrong = 0;
            std::int64_t nonZeroTail = 0;
            for (std::int32_t channel = 0; channel < channels; ++channel)
            {
                const float* buffer = group.inputBuffers()[channel];
                for (std::int32_t i = 0; i < got; ++i)
                    wrong += std::fabs(buffer[i] - rampSample(position + i, channel)) > kSixteenBitStep;
                // Past the frames delivered, the buffer must be zero. For example, MonoFile2500ms
                // delivers 24000 frames in its last block, so frames 24000 to 47999 must all be 0.
                for (std::int32_t i = got; i < block; ++i)
                    nonZeroTail += buffer[i] != 0.0f;
            }
            EXPECT_EQ(wrong, 0) << "block at frame " << position;
            EXPECT_EQ(nonZeroTail, 0) << "block at frame " << position;
            position += got;
            lastBlockFrames = got;
        }
        EXPECT_FALSE(group.readFailed());
        EXPECT_EQ(position, c.frames);
        // The last block holds frames % block frames, or a full block when that is zero. Traced:
        // 120000 % 48000 = 24000; 88201 % 44100 = 1; 48000 % 96000 = 48000; 100000 % 44100 =
        // 11800; 96000 % 48000 = 0, so 48000.
        EXPECT_EQ(lastBlockFrames, c.frames % block == 0 ? block : c.frames % block);

        // The end leaves the last block where it was.
        std::vector<std::vector<float>> kept;
        for (std::int32_t channel = 0; channel < channels; ++channel)
            kept.emplace_back(group.inputBuffers()[channel], group.inputBuffers()[channel] + block);
        // Reading past the end returns false without setting readFailed and without clearing the
        // buffers, so the end is told apart from an error.
        EXPECT_FALSE(group.readBlock(got));
        EXPECT_FALSE(group.readFailed());
        for (std::int32_t channel = 0; channel < channels; ++channel)
            EXPECT_EQ(std::vector<float>(group.inputBuffers()[channel], group.inputBuffers()[channel] + block),
                      kept[channel]);

        // The second pass must repeat the first exactly, so rewindGroup has to reset the position
        // to frame 0.
        EXPECT_TRUE(group.rewindGroup());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BlockReading,
    testing::Values(
        // 2.5 s: two whole blocks, then 24000 frames and a zero second half.
        BlockCase{"MonoFile2500ms", {"Mix.wav"}, kWav24, 1, 48000, 120000},
        BlockCase{"StereoFileOneFrameOver", {"Mix.aiff"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 44100, 88201},
        BlockCase{"SurroundFileShorterThanABlock", {"Mix.w64"}, SF_FORMAT_W64 | SF_FORMAT_FLOAT, 6, 96000, 48000},
        BlockCase{"Pair2500ms", {"Mix.L.wav", "Mix.R.wav"}, kWav24, 1, 48000, 120000},
        BlockCase{"SixMembers", {"M.L.wav", "M.R.wav", "M.C.wav", "M.LFE.wav", "M.Ls.wav", "M.Rs.wav"}, kWav16, 1,
                  44100, 100000},
        BlockCase{"WholeBlocksOnly", {"Mix.wav"}, kWavFloat, 2, 48000, 96000}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST_F(GroupFiles, SixMembersReachTheBuffersInChannelOrderFromAnyMember)
{
    // Each surround member holds one constant, channelConstant(0, member), so any channel that
    // lands in the wrong buffer shows up as a wrong value.
    for (std::size_t member = 0; member < kSurroundSuffixes.size(); ++member)
        writeSoundFile(folder / (std::string("Mix") + kSurroundSuffixes[member] + ".wav"), kWav16, 1, 48000, 4800,
                       [member](std::int64_t, int) { return channelConstant(0, static_cast<int>(member)); });

    // The group is expanded from the centre member, not the first one. The expansion must still
    // come back in channel order and with all six members.
    const std::vector<std::string> members = expandSurroundGroup(folder / "Mix.C.wav", true);
    ASSERT_EQ(members.size(), 6u);
    ASSERT_TRUE(group.openGroup(members));
    EXPECT_EQ(group.memberPaths(), members);

    std::int32_t frames = 0;
    ASSERT_TRUE(group.readBlock(frames));
    // 4800 frames are less than one 48000-frame block, so the whole file arrives in a single short
    // block.
    EXPECT_EQ(frames, 4800);
    for (int channel = 0; channel < 6; ++channel)
        EXPECT_NEAR(group.inputBuffers()[channel][100], channelConstant(0, channel), kSixteenBitStep)
            << kSurroundSuffixes[channel];
}

// ---------------------------------------------------------------------------
// Groups that do not open

struct RefusalCase
{
    std::string name;
    std::function<std::vector<std::string>(GroupFiles&)> files;  // writes the files of the case
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedGroup : public GroupFiles, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusedGroup, LeavesNoGroupOpen)
{
    // A valid group is open before the refused call, so the test also checks that a refused
    // openGroup closes what was open before.
    ASSERT_TRUE(group.openGroup({write("Before.wav", kWav16, 2, 48000, 4800)}));
    const std::vector<std::string> paths = GetParam().files(*this);
    // Counted after the case's files are written and while Before.wav is still open, so the count
    // includes that group's descriptors.
    const std::size_t descriptors = openDescriptorCount();

    EXPECT_FALSE(group.openGroup(paths));
    EXPECT_FALSE(group.isOpen());
    EXPECT_EQ(group.memberCount(), 0);
    std::int32_t rate = 0, channels = 0, block = 0, frames = 0;
    std::int64_t length = 0;
    EXPECT_FALSE(group.getGroupInfo(rate, length, channels, block));
    EXPECT_FALSE(group.readBlock(frames));
    EXPECT_FALSE(group.readFailed());
    // Closing Before.wav should drop at least one descriptor. Any member the refused call opened
    // and left open would keep the count from falling.
    EXPECT_LE(openDescriptorCount(), descriptors - 1) << "the members opened must be closed again";
}

// The left member is fixed at 48000 frames and 48000 Hz. The right member varies in length or
// rate, and channels applies to both members.
std::vector<std::string> pairOf(GroupFiles& t, std::int64_t rightFrames, int rightRate, int channels = 1)
{
    return {t.write("Mix.L.wav", kWav16, channels, 48000, 48000),
            t.write("Mix.R.wav", kWav16, channels, rightRate, rightFrames)};
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedGroup,
    testing::Values(
        RefusalCase{"PairOneFrameApart", [](GroupFiles& t) { return pairOf(t, 48001, 48000); }},
        RefusalCase{"PairRatesDiffer", [](GroupFiles& t) { return pairOf(t, 48000, 44100); }},
        RefusalCase{"StereoMembers", [](GroupFiles& t) { return pairOf(t, 48000, 48000, 2); }},
        RefusalCase{"MemberMissing",
                    [](GroupFiles& t) {
                        // The right member's path is named but never written.
                        return std::vector<std::string>{t.write("Mix.L.wav", kWav16, 1, 48000, 4800),
                                                        t.folder / "Mix.R.wav"};
                    }},
        RefusalCase{"LastOfSixOneFrameShort",
                    [](GroupFiles& t) {
                        auto paths = t.writeMembers({"M.L.wav", "M.R.wav", "M.C.wav", "M.LFE.wav", "M.Ls.wav"}, kWav16,
                                                    48000, 4800);
                        // Five members have 4800 frames and the sixth has 4799, so the mismatch
                        // only shows on the last member checked.
                        paths.push_back(t.write("M.Rs.wav", kWav16, 1, 48000, 4799));
                        return paths;
                    }},
        RefusalCase{"ThreeFiles",
                    [](GroupFiles& t) {
                        return t.writeMembers({"A.wav", "B.wav", "C.wav"}, kWav16, 48000, 4800);
                    }},
        RefusalCase{"RefusedRate",
                    [](GroupFiles& t) {
                        return std::vector<std::string>{t.write("Mix.wav", kWav16, 2, 32000, 3200)};
                    }},
        RefusalCase{"TextFile",
                    [](GroupFiles& t) {
                        const std::string path = t.folder / "Notes.wav";
                        // The file has a .wav name but its bytes are plain text.
                        writeBytes(path, "no audio here");
                        return std::vector<std::string>{path};
                    }}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// An empty list fails the call, yet unlike the refused groups above it leaves the group that was
// open as it was.
TEST_F(GroupFiles, EmptyListKeepsTheOpenGroup)
{
    ASSERT_TRUE(group.openGroup({write("Mix.wav", kWav16, 1, 48000, 4800)}));
    EXPECT_FALSE(group.openGroup({}));
    EXPECT_TRUE(group.isOpen());
}

// ---------------------------------------------------------------------------
// Long files

// A W64 file of more than 2^31 frames that takes no disk space: written short by libsndfile, its
// data chunk's size then patched and the file extended sparsely.
std::string writeSparseW64(const std::string& path, std::int64_t frames)
{
    // libsndfile writes a valid one-frame, 16-bit mono W64 header. Only the sizes are then changed
    // by hand.
    writeSoundFile(path, SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 44100, 1);
    std::string bytes = fileBytes(path).value();
    // This 16-byte identifier opens the data chunk header. If it is missing, the patching below
    // has nothing to work on, so the function throws.
    const std::string dataGuid("data\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 16);
    const std::size_t data = bytes.find(dataGuid);
    if (data == std::string::npos)
        throw std::runtime_error("no data chunk");
    // The data chunk size is a 24-byte header (16-byte identifier plus 8-byte size) plus 2 bytes
    // per 16-bit mono frame. For 2^31 + 48000 frames that is 24 + 4295063296 = 4295063320, which
    // no 32-bit field can hold.
    const std::uint64_t chunkSize = 24 + 2 * static_cast<std::uint64_t>(frames);
    // The data chunk is placed to end the file, so the file size is its start offset plus its
    // size.
    const std::uint64_t fileSize = data + chunkSize;
    // W64 sizes are 64-bit little-endian, so the lowest byte is stored first.
    auto putSize = [&bytes](std::size_t at, std::uint64_t value) {
        for (int i = 0; i < 8; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    putSize(data + 16, chunkSize);
    // The file's own size field sits at byte 16, right after the 16-byte identifier that opens the
    // file.
    putSize(16, fileSize);  // the riff chunk's size
    // The one sample libsndfile wrote is dropped, keeping the bytes up to the end of the data
    // chunk header.
    bytes.resize(data + 24);
    writeBytes(path, bytes);
    // Truncating to a larger size extends the file with zeros, which the file system may store
    // sparsely, so the long file takes almost no disk space.
    if (::truncate(path.c_str(), static_cast<off_t>(fileSize)) != 0)
        throw std::runtime_error("cannot extend " + path);
    return path;
}

TEST_F(GroupFiles, FrameCountsAbove32BitsStayWhole)
{
    // Traced: 2147531648 / 44100 gives 48696 whole seconds (13 h, 31 min, 36 s) and 38048 leftover
    // frames. The expected length drops that fraction.
    const std::int64_t longFrames = (std::int64_t{1} << 31) + 48000;  // 13 h 31 min 36 s at 44100 Hz
    ASSERT_TRUE(group.openGroup({writeSparseW64(folder / "Long.w64", longFrames)}));
    std::int32_t rate = 0, channels = 0, block = 0;
    std::int64_t frames = 0;
    ASSERT_TRUE(group.getGroupInfo(rate, frames, channels, block));
    EXPECT_EQ(frames, longFrames);

    // Outputs are opened before the description is checked, because describeGroup returns "" until
    // outputs are open.
    ASSERT_TRUE(group.openOutputs(jobWithTemp(tempFolder())));
    EXPECT_EQ(group.describeGroup(), "Single File; W64 (SoundFoundry WAVE 64); Signed 16 bit PCM; Channels Number: 1; "
                                     "Sample Rate: 44100; Length: 13:31:36");
}

// ---------------------------------------------------------------------------
// Temporary outputs

struct OutputCase
{
    std::string name;
    std::vector<std::string> files;
    int format;
    int channelsPerFile;
    int rate;
    std::int64_t frames;
    SoundStrings strings;
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.name;
}

class TemporaryOutputs : public GroupFiles, public testing::WithParamInterface<OutputCase>
{
};

// Copies every block through unchanged. Each temporary must then match its source in format,
// channels, rate, length, strings and samples.
TEST_P(TemporaryOutputs, KeepTheInputsStreamAndStrings)
{
    const OutputCase& c = GetParam();
    std::vector<std::string> sources;
    for (std::size_t member = 0; member < c.files.size(); ++member)
        sources.push_back(write(c.files[member], c.format, c.channelsPerFile, c.rate, c.frames,
                                static_cast<int>(member), c.strings));
    ASSERT_TRUE(group.openGroup(sources));
    ASSERT_TRUE(group.openOutputs(jobWithTemp(tempFolder())));
    copyThrough(c.channelsPerFile * static_cast<int>(c.files.size()));
    ASSERT_TRUE(group.closeOutputs());

    for (std::size_t member = 0; member < sources.size(); ++member)
    {
        SCOPED_TRACE(c.files[member]);
        const std::filesystem::path temporary = group.temporaryPath(static_cast<std::int32_t>(member));
        // Temporaries go into the job's Temp folder and keep the source's extension.
        EXPECT_EQ(temporary.parent_path(), tempFolder());
        EXPECT_EQ(temporary.extension(), std::filesystem::path(sources[member]).extension());
        const SoundFileContent in = readSoundFile(sources[member]);
        const SoundFileContent out = readSoundFile(temporary);
        EXPECT_EQ(out.info.format, in.info.format);
        EXPECT_EQ(out.info.channels, in.info.channels);
        EXPECT_EQ(out.info.samplerate, in.info.samplerate);
        EXPECT_EQ(out.info.frames, in.info.frames);
        EXPECT_EQ(out.strings, in.strings);
        // This guards against an empty comparison: when a case has strings, the source must really
        // hold them, so the equality check above cannot pass just because both sides are empty.
        EXPECT_EQ(in.strings.empty(), c.strings.empty()) << "the source must carry the strings to copy";
        ASSERT_EQ(out.samples.size(), in.samples.size());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < in.samples.size(); ++i)
            wrong += std::fabs(out.samples[i] - in.samples[i]) > kSixteenBitStep;
        EXPECT_EQ(wrong, 0u);
    }
}

const SoundStrings kWavStrings = {{SF_STR_TITLE, "Evening News"}, {SF_STR_ARTIST, "Desk 3"},
                                  {SF_STR_COMMENT, "final mix"}, {SF_STR_DATE, "2024-05-01"}};
const SoundStrings kAiffStrings = {{SF_STR_TITLE, "Evening News"}, {SF_STR_COPYRIGHT, "(c) Desk 3"},
                                   {SF_STR_ARTIST, "Desk 3"}};

INSTANTIATE_TEST_SUITE_P(
    Formats, TemporaryOutputs,
    testing::Values(
        OutputCase{"WavStereo24WithStrings", {"Mix.wav"}, kWav24, 2, 44100, 100000, kWavStrings},
        OutputCase{"WavexMonoFloat96k", {"Take.wav"}, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1, 96000, 150000, {}},
        OutputCase{"AiffMono16WithStrings", {"Mix.aiff"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 48000, 60000,
                   kAiffStrings},
        OutputCase{"W64Surround32", {"Mix.w64"}, SF_FORMAT_W64 | SF_FORMAT_PCM_32, 6, 48000, 70000, {}},
        OutputCase{"WavPairWithStrings", {"Mix.L.wav", "Mix.R.wav"}, kWav16, 1, 48000, 50000, kWavStrings}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

// An 8-bit output holds every step of its source as it was: a pass that changes nothing stores
// the very samples it read, full scale included. (Floats written to 8 bits by libsndfile were
// scaled by 127 and lost a step from half scale up.)
struct EightBitCase : mivotest::NamedCase
{
    std::vector<std::string> files;
    int format;
    int channelsPerFile;
};

class EightBitOutputs : public GroupFiles, public testing::WithParamInterface<EightBitCase>
{
};

TEST_P(EightBitOutputs, HoldEveryStepOfTheSource)
{
    const EightBitCase& c = GetParam();
    // Every one of the 256 steps, in each channel from another start; written as integers, which
    // libsndfile stores unscaled.
    constexpr int kFrames = 5000;
    std::vector<std::string> sources;
    for (const std::string& name : c.files)
    {
        sources.push_back(folder / name);
        // The sources are written with libsndfile's integer call instead of write(), so the 8-bit
        // steps are stored exactly and not scaled from floats.
        SF_INFO info{};
        info.format = c.format;
        info.channels = c.channelsPerFile;
        info.samplerate = 48000;
        SNDFILE* file = sf_open(sources.back().c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        std::vector<int> steps;
        for (int frame = 0; frame < kFrames; ++frame)
            for (int channel = 0; channel < c.channelsPerFile; ++channel)
                steps.push_back(((frame + 37 * channel) % 256 - 128) * (1 << 24));
        EXPECT_EQ(sf_writef_int(file, steps.data(), kFrames), kFrames);
        sf_close(file);
    }
    ASSERT_TRUE(group.openGroup(sources));
    ASSERT_TRUE(group.openOutputs(jobWithTemp(tempFolder())));
    copyThrough(c.channelsPerFile * static_cast<int>(c.files.size()));
    ASSERT_TRUE(group.closeOutputs());

    for (std::size_t member = 0; member < sources.size(); ++member)
    {
        SCOPED_TRACE(c.files[member]);
        const SoundFileContent in = readSoundFile(sources[member]);
        const SoundFileContent out = readSoundFile(group.temporaryPath(static_cast<std::int32_t>(member)));
        EXPECT_EQ(out.info.format, c.format);
        // Confirms the source really holds all 256 steps, so the exact comparison below covers the
        // full range.
        EXPECT_EQ(std::set<float>(in.samples.begin(), in.samples.end()).size(), 256u) << "every step";
        // Exact equality with no tolerance: an unchanged 8-bit pass must give back the very
        // samples it read.
        EXPECT_EQ(out.samples, in.samples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EightBitOutputs,
    testing::Values(EightBitCase{{"WavStereoUnsigned"}, {"Mix.wav"}, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2},
                    EightBitCase{{"AiffMonoSigned"}, {"Mix.aiff"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1},
                    EightBitCase{{"WavPairUnsigned"}, {"Mix.L.wav", "Mix.R.wav"}, SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                                 1}),
    mivotest::CaseName());

TEST_F(GroupFiles, OffsetCutsTheLatencyFromTheFirstBlockOnly)
{
    const std::string source = write("Mix.wav", kWavFloat, 1, 48000, 120000);
    ASSERT_TRUE(group.openGroup({source}));
    ASSERT_TRUE(group.openOutputs(jobWithTemp(tempFolder())));
    // A block shorter than the offset writes nothing, and says so without failing.
    EXPECT_TRUE(group.writeBlock(20, 31));
    // The first copied block drops its first 31 frames and the blocks after it are written whole.
    // Traced: 120000 − 31 = 119969 frames in the output.
    copyThrough(1, 31);
    ASSERT_TRUE(group.closeOutputs());

    const SoundFileContent in = readSoundFile(source);
    const SoundFileContent out = readSoundFile(group.temporaryPath(0));
    ASSERT_EQ(out.info.frames, in.info.frames - 31);
    // Output sample i must equal input sample i + 31, so the cut is taken from the start, not from
    // the end.
    EXPECT_TRUE(std::equal(out.samples.begin(), out.samples.end(), in.samples.begin() + 31));
}

TEST_F(GroupFiles, DescriptionNamesTheKindWhileOutputsAreOpen)
{
    ASSERT_TRUE(group.openGroup(writeMembers({"Mix.L.wav", "Mix.R.wav"}, kWav24, 48000, 125000)));
    // Before any outputs are opened, the description is empty even though the group is open.
    EXPECT_EQ(group.describeGroup(), "");
    ASSERT_TRUE(group.openOutputs(jobWithTemp(tempFolder())));
    // 125000 frames at 48000 Hz is about 2.6 s, and the length shows the whole seconds only:
    // 00:00:02. Channels Number is counted per member, 1, not per group.
    EXPECT_EQ(group.describeGroup(), "Stereo Pair; WAV (Microsoft); Signed 24 bit PCM; Channels Number: 1; "
                                     "Sample Rate: 48000; Length: 00:00:02");
    // Aborting the outputs empties the description again, even though the inputs stay open.
    group.abortOutputs();
    EXPECT_EQ(group.describeGroup(), "");

    // Opening a new group replaces the pair. 96000 × 61 frames at 96000 Hz is 61 s, shown as
    // 00:01:01.
    ASSERT_TRUE(group.openGroup(writeMembers({"M.L.wav", "M.R.wav", "M.C.wav", "M.LFE.wav", "M.Ls.wav", "M.Rs.wav"},
                                             kWav16, 96000, 96000 * 61)));
    ASSERT_TRUE(group.openOutputs(jobWithTemp(tempFolder())));
    EXPECT_EQ(group.describeGroup(), "Surround Group; WAV (Microsoft); Signed 16 bit PCM; Channels Number: 1; "
                                     "Sample Rate: 96000; Length: 00:01:01");
}

TEST_F(GroupFiles, AbortRemovesTheTemporaryFilesOnly)
{
    ASSERT_TRUE(group.openGroup(writeMembers({"Mix.L.wav", "Mix.R.wav"}, kWav16, 48000, 50000)));
    ASSERT_TRUE(group.openOutputs(jobWithTemp(tempFolder())));
    // There is one temporary per member, so a pair leaves two files in Temp.
    EXPECT_EQ(folderEntries(tempFolder()).size(), 2u);
    EXPECT_TRUE(group.abortOutputs());
    EXPECT_TRUE(folderEntries(tempFolder()).empty());
    EXPECT_EQ(group.temporaryPath(0), "");
    std::int32_t frames = 0;
    // The inputs stay open after an abort, so reading still works; only writing has lost its
    // target.
    ASSERT_TRUE(group.readBlock(frames));
    EXPECT_FALSE(group.writeBlock(frames, 0)) << "no output is open";
}

// The sources stay byte for byte whatever Temp folder a job names.
class SourceProtection : public GroupFiles, public testing::WithParamInterface<bool>
{
protected:
    // Runs in the sources' folder, so that outputs without a folder would land beside them.
    struct WorkingFolder
    {
        // Switches the process into the sources' folder for the life of this object. The
        // destructor switches back, even when an assertion ends the test early.
        explicit WorkingFolder(const std::string& path) : previous(std::filesystem::current_path())
        {
            std::filesystem::current_path(path);
        }
        ~WorkingFolder() { std::filesystem::current_path(previous); }
        std::filesystem::path previous;
    };
};

TEST_P(SourceProtection, TempFolderEqualToSourceOrEmptyLeavesEverySource)
{
    const bool emptyTemp = GetParam();
    const std::vector<std::string> sources = writeMembers({"Mix.L.wav", "Mix.R.wav"}, kWav16, 48000, 50000);
    const std::vector<std::string> namesBefore = folderEntries(folder.path());
    std::vector<std::string> bytesBefore;
    for (const std::string& source : sources)
        bytesBefore.push_back(fileBytes(source).value());
    WorkingFolder inSources(folder.path());

    ASSERT_TRUE(group.openGroup(sources));
    // An empty Temp folder makes openOutputs fail. A Temp folder equal to the sources' folder is
    // accepted, and the outputs are then written next to the sources.
    EXPECT_EQ(group.openOutputs(jobWithTemp(emptyTemp ? "" : folder.path())), !emptyTemp);
    if (!emptyTemp)
    {
        copyThrough(2);
        EXPECT_TRUE(group.closeOutputs());
        // Two temporaries join the folder next to the two sources, and neither of them replaces a
        // source name.
        EXPECT_EQ(folderEntries(folder.path()).size(), namesBefore.size() + 2);
    }
    // This runs after closeOutputs too. The listing check below shows that abortOutputs removes
    // closed temporaries as well.
    group.abortOutputs();
    group.closeGroup();

    // The listing must match the one taken before, and each source must keep its exact bytes.
    EXPECT_EQ(folderEntries(folder.path()), namesBefore);
    for (std::size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(fileBytes(sources[i]), bytesBefore[i]) << sources[i];
}

INSTANTIATE_TEST_SUITE_P(Temp, SourceProtection, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "EmptyTempFolder" : "TempFolderIsSourceFolder";
                         });

// Outputs that cannot be created: the pass gets an error and nothing is left behind.
struct CreationCase
{
    std::string name;
    // "Gone" is never created, while "Temp" is created by the test.
    std::string temp;  // relative to the test folder
    // The creation call of the case, given the left source; empty: the system's.
    std::function<std::function<int(const char*, mode_t)>(const std::string& leftSource)> creation;
};

void PrintTo(const CreationCase& c, std::ostream* out)
{
    *out << c.name;
}

// This fixture has no GroupFiles member, because each case builds its group with its own
// HostFileCalls.
class FailedOutputCreation : public testing::TestWithParam<CreationCase>
{
protected:
    TempFolder folder;
};

TEST_P(FailedOutputCreation, IsAnErrorAndLeavesNothing)
{
    const CreationCase& c = GetParam();
    std::filesystem::create_directories(folder / "Temp");
    const std::vector<std::string> sources = {folder / "Mix.L.wav", folder / "Mix.R.wav"};
    for (std::size_t member = 0; member < sources.size(); ++member)
        writeSoundFile(sources[member], kWav16, 1, 48000, 50000);
    const std::string leftBytes = fileBytes(sources[0]).value();

    HostFileCalls calls;
    if (c.creation)
        calls.createNewFile = c.creation(sources[0]);
    AudioFileGroup group(calls);
    ASSERT_TRUE(group.openGroup(sources));
    HostJobSettings job;
    job.tempFolder = folder / c.temp;

    // Whatever the cause, openOutputs fails and leaves no temporary path and no description
    // behind.
    EXPECT_FALSE(group.openOutputs(job));
    EXPECT_EQ(group.temporaryPath(0), "");
    EXPECT_EQ(group.temporaryPath(1), "");
    EXPECT_EQ(group.describeGroup(), "");
    std::int32_t frames = 0;
    // The inputs stay readable after the failed creation, but there is no output to write a block
    // to.
    ASSERT_TRUE(group.readBlock(frames));
    EXPECT_FALSE(group.writeBlock(frames, 0));
    // Temp must be empty. In SecondOutputFails this means the first output, which was created, has
    // been removed again.
    EXPECT_TRUE(folderEntries(folder / "Temp").empty());
    // In CreatedFileIsASource the descriptor points at the left source, so its bytes must be
    // unchanged.
    EXPECT_EQ(fileBytes(sources[0]), leftBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedOutputCreation,
    testing::Values(
        CreationCase{"TempFolderMissing", "Gone", nullptr},
        CreationCase{"SecondOutputFails", "Temp",
                     [](const std::string&) {
                         // The counter lives inside the returned callable and is mutable, so it
                         // counts the calls made on this one object. The first creation goes
                         // through; the second fails with ENOSPC.
                         return [calls = 0](const char* path, mode_t mode) mutable {
                             if (++calls == 2)
                             {
                                 errno = ENOSPC;
                                 return -1;
                             }
                             // O_EXCL makes creation fail if the name already exists, so an
                             // existing file is never opened in its place.
                             return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                         };
                     }},
        CreationCase{"EveryNameTaken", "Temp",
                     [](const std::string&) {
                         return [](const char*, mode_t) {
                             // Every creation reports that the name already exists, so no name can
                             // be found.
                             errno = EEXIST;
                             return -1;
                         };
                     }},
        // The created file turns out to be a source (as a link or a reused name would make it).
        CreationCase{"CreatedFileIsASource", "Temp",
                     [](const std::string& leftSource) {
                         return [leftSource](const char*, mode_t) {
                             // Opens the existing left source for writing, without O_CREAT. The
                             // group receives a descriptor to a file it must not write to.
                             return ::open(leftSource.c_str(), O_RDWR | O_CLOEXEC);
                         };
                     }}),
    [](const testing::TestParamInfo<CreationCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Read errors

struct ReadErrorCase
{
    std::string name;
    std::vector<std::string> files;
    int channelsPerFile;
    bool cutShort;  // the last file is cut short after opening; else its reads fail
};

void PrintTo(const ReadErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReadError : public testing::TestWithParam<ReadErrorCase>
{
protected:
    TempFolder folder;
};

TEST_P(ReadError, IsToldApartFromTheEnd)
{
    const ReadErrorCase& c = GetParam();
    std::vector<std::string> paths;
    for (const std::string& name : c.files)
    {
        paths.push_back(folder / name);
        writeSoundFile(paths.back(), kWav16, c.channelsPerFile, 48000, 150000);
    }
    std::vector<int> opened;
    HostFileCalls calls;
    // Wraps the system open, adds O_CLOEXEC and records every descriptor returned, so the test can
    // later swap out the one at the back of the list.
    calls.openFile = [&opened](const char* path, int flags) {
        const int fd = ::open(path, flags | O_CLOEXEC);
        opened.push_back(fd);
        return fd;
    };
    AudioFileGroup group(calls);
    ASSERT_TRUE(group.openGroup(paths));
    std::int32_t frames = 0;
    // The first block is read intact before the damage, so the failure happens in the middle of
    // the stream.
    ASSERT_TRUE(group.readBlock(frames));

    if (c.cutShort)
    {
        // Cuts the file to 2 × 48000 × channels bytes, header included. That is less sample data
        // than the one block already read, while the header still claims 150000 frames, so the
        // next reads come up short before the declared end.
        ASSERT_EQ(::truncate(paths.back().c_str(), 2 * 48000 * c.channelsPerFile), 0);
    }
    else
    {
        // The descriptor now refuses reads, as a failing disk would.
        const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // dup2 puts a write-only /dev/null descriptor in place of the one the group holds. From
        // then on every read on that descriptor fails.
        ASSERT_GE(::dup2(writeOnly, opened.back()), 0);
        ::close(writeOnly);
    }
    // Reads until readBlock returns false. readFailed then has to report that the loop stopped on
    // an error and not at the end.
    while (group.readBlock(frames))
    {
    }
    EXPECT_TRUE(group.readFailed());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ReadError,
    testing::Values(ReadErrorCase{"StereoFileReadFails", {"Mix.wav"}, 2, false},
                    ReadErrorCase{"RightMemberReadFails", {"Mix.L.wav", "Mix.R.wav"}, 1, false},
                    ReadErrorCase{"FileCutShortAfterOpening", {"Mix.wav"}, 2, true},
                    ReadErrorCase{"RightMemberCutShort", {"Mix.L.wav", "Mix.R.wav"}, 1, true}),
    [](const testing::TestParamInfo<ReadErrorCase>& info) { return info.param.name; });

} // namespace
