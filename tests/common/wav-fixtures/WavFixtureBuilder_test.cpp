/*
 * Checks the WAV fixture builder in two ways. Valid fixtures are written to a temporary directory
 * and opened with libsndfile through a probe, which must report the expected container, 16-bit
 * PCM, channels, rate, frame count and exactly the pattern audio as samples. Broken or unusual
 * fixtures are built in memory and read back byte by byte with little-endian helpers, at offsets
 * the builder reports or that are summed by hand from chunk sizes. The large-fixture tests write
 * sparse files past 4 GiB, compare their logical size with the allocated blocks, and read only the
 * head and the chunks after the hole.
 */
#include "SndfileProbe.h"
#include "TemporaryDirectory.h"
#include "WavFixtureBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <sndfile.h>
#include <string>
#include <sys/stat.h>

namespace
{
// Assembles a little-endian 32-bit value. The top byte is widened before the shift by 24 so that a
// byte of 0x80 or more does not shift into the sign bit of an int. Nothing checks bounds, so
// offset + 3 must lie inside bytes.
std::uint32_t u32At(const Bytes& bytes, std::uint64_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16)
                                      | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24));
}

std::uint64_t u64At(const Bytes& bytes, std::uint64_t offset)
{
    // The low word comes first, so bytes 00 00 00 00 02 00 00 00 read as 1 << 33.
    return u32At(bytes, offset) | (static_cast<std::uint64_t>(u32At(bytes, offset + 4)) << 32);
}

std::string textAt(const Bytes& bytes, std::uint64_t offset, std::size_t count)
{
    // Copies count raw bytes, keeping embedded zeros, which is why expected texts holding a zero
    // are built with an explicit length.
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// 16-bit little-endian samples of a PCM payload.
std::vector<std::int16_t> samplesOf(const Bytes& pcm)
{
    std::vector<std::int16_t> samples;
    // A trailing odd byte is dropped, because the loop needs both bytes of a sample inside the
    // payload.
    for (std::size_t index = 0; index + 1 < pcm.size(); index += 2)
    {
        // Low byte first; the cast turns a raw 0xFFFF into -1.
        samples.push_back(static_cast<std::int16_t>(pcm[index] | (pcm[index + 1] << 8)));
    }
    return samples;
}

// 4000 bytes shared by every valid case: 2000 16-bit samples, which is 1000 stereo frames or 2000
// mono frames.
const Bytes audio = patternBytes(4000);

struct ValidCase
{
    const char* name;
    // A factory rather than a builder, so that each test run starts from a fresh builder.
    std::function<WavFixtureBuilder()> build;
    int channels;
    int sampleRate;
    int container; // SF_FORMAT_WAV or SF_FORMAT_RF64
};

// Lets gtest print a parameter by its case name in failure messages.
std::ostream& operator<<(std::ostream& out, const ValidCase& testCase)
{
    return out << testCase.name;
}

// Fills the UMID only from version 1 and the loudness fields only from version 2, so a version-0
// chunk keeps them at zero.
BextFields bextOfVersion(std::uint16_t version)
{
    BextFields fields;
    fields.description = "Programme";
    fields.originator = "Mivo";
    fields.originationDate = "2024-05-01";
    fields.originationTime = "12:00:00";
    // 48000 × 3600 = 172,800,000 samples, one hour at 48 kHz, the value
    // BextFieldsSitAtTheirOffsets reads back at the time-reference offset.
    fields.timeReference = 48000ull * 3600;
    fields.version = version;
    if (version >= 1)
    {
        fields.umid = patternBytes(32, 7);
    }
    if (version >= 2)
    {
        fields.loudnessValue = -2300;
        fields.loudnessRange = 550;
        fields.maxTruePeakLevel = -100;
    }
    fields.codingHistory = "A=PCM,F=48000,W=16,M=stereo\r\n";
    return fields;
}

class ValidFixtures : public testing::TestWithParam<ValidCase>
{
};

TEST_P(ValidFixtures, OpenInLibsndfileWithTheirAudio)
{
    const ValidCase& c = GetParam();
    const TemporaryDirectory directory;
    const std::string path = directory.file("fixture.wav");
    // The fixture goes to disk because the probe opens a path.
    c.build().write(path);
    const SndfileProbe probe = probeWithSndfile(path);
    ASSERT_TRUE(probe.opened) << probe.error;
    // The format word is split into its container part and its sample-encoding part.
    EXPECT_EQ(probe.format & SF_FORMAT_TYPEMASK, c.container);
    EXPECT_EQ(probe.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(probe.channels, c.channels);
    EXPECT_EQ(probe.sampleRate, c.sampleRate);
    // Bytes / 2 per sample / channels, e.g. 4000 / 2 / 2 = 1000 frames for stereo.
    EXPECT_EQ(probe.frames, static_cast<std::int64_t>(audio.size()) / 2 / c.channels);
    EXPECT_EQ(probe.samples, samplesOf(audio));
}

// Each builder chain returns a reference to its temporary, so std::move makes the returned builder
// a move of that temporary rather than a copy. The bext cases use the default fmt of 2 channels at
// 48000, which is why they expect exactly those values.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidFixtures,
    testing::Values(
        ValidCase{"PcmStereo",
                  [] { return std::move(WavFixtureBuilder().fmt(FmtFields::pcm(2, 48000, 16)).data(audio)); }, 2,
                  48000, SF_FORMAT_WAV},
        ValidCase{"OddChunkWithPadByteBeforeData",
                  [] {
                      // A 5-byte chunk followed by its pad byte, which the reader must step over
                      // (5 + 1) to reach data.
                      return std::move(WavFixtureBuilder()
                                           .fmt(FmtFields::pcm(1, 44100, 16))
                                           .chunk("abcd", patternBytes(5))
                                           .data(audio));
                  },
                  1, 44100, SF_FORMAT_WAV},
        ValidCase{"InfoListAfterData",
                  [] {
                      return std::move(WavFixtureBuilder()
                                           .fmt(FmtFields::pcm(2, 96000, 16))
                                           .data(audio)
                                           .info({{"INAM", "Title"}, {"IART", "Artist 1"}}));
                  },
                  2, 96000, SF_FORMAT_WAV},
        ValidCase{"BextVersion0",
                  [] { return std::move(WavFixtureBuilder().bext(bextOfVersion(0)).fmt().data(audio)); }, 2, 48000,
                  SF_FORMAT_WAV},
        ValidCase{"BextVersion1",
                  [] { return std::move(WavFixtureBuilder().bext(bextOfVersion(1)).fmt().data(audio)); }, 2, 48000,
                  SF_FORMAT_WAV},
        ValidCase{"BextVersion2",
                  [] { return std::move(WavFixtureBuilder().bext(bextOfVersion(2)).fmt().data(audio)); }, 2, 48000,
                  SF_FORMAT_WAV},
        ValidCase{"JunkBeforeFmt",
                  [] {
                      return std::move(
                          WavFixtureBuilder().chunk("JUNK", Bytes(28, 0)).fmt(FmtFields::pcm(2, 48000, 16)).data(audio));
                  },
                  2, 48000, SF_FORMAT_WAV},
        ValidCase{"Rf64",
                  [] {
                      // An empty ds64 takes all of its sizes from the finished file.
                      return std::move(WavFixtureBuilder(WavFixtureBuilder::Form::rf64)
                                           .ds64()
                                           .fmt(FmtFields::pcm(2, 48000, 16))
                                           .data(audio));
                  },
                  2, 48000, SF_FORMAT_RF64}),
    testing::PrintToStringParamName());

TEST(WavFixtureBuilder, OddPayloadIsFollowedByAPadByteUnlessOmitted)
{
    // 12 form bytes + 8 + 3 + 1 pad + 8 = 32, so the form size field holds 32 − 8 = 24 (0x18).
    const Bytes padded = WavFixtureBuilder().chunk("abcd", bytesOf("xyz")).chunk("efgh", {}).bytes();
    ASSERT_EQ(padded.size(), 12u + 8 + 3 + 1 + 8);
    EXPECT_EQ(textAt(padded, 0, 12), std::string("RIFF\x18\0\0\0WAVE", 12));
    // The size field holds the 3 payload bytes, not the 4 with the pad.
    EXPECT_EQ(u32At(padded, 16), 3u);
    EXPECT_EQ(textAt(padded, 20, 4), std::string("xyz\0", 4));
    EXPECT_EQ(textAt(padded, 24, 4), "efgh");

    // Without the pad, 31 bytes: "xyz" runs straight into the next header and the form size drops
    // to 23.
    const Bytes unpadded = WavFixtureBuilder().chunk("abcd", bytesOf("xyz"), Pad::omit).chunk("efgh", {}).bytes();
    ASSERT_EQ(unpadded.size(), 12u + 8 + 3 + 8);
    EXPECT_EQ(u32At(unpadded, 4), unpadded.size() - 8);
    EXPECT_EQ(textAt(unpadded, 20, 7), "xyzefgh");
}

TEST(WavFixtureBuilder, SizeFieldsCanLieAndTrailingBytesLieOutsideTheForm)
{
    WavFixtureBuilder builder;
    builder.fmt().data(patternBytes(10)).chunk("bext", Bytes(4, 0)).trailing(bytesOf("tail!"));
    const Bytes natural = builder.bytes();
    // 12 + fmt 24 + data (8 + 10) 18 + bext (8 + 4) 12 = 66 bytes of form, plus the 5 trailing
    // bytes.
    ASSERT_EQ(natural.size(), 12u + 24 + 18 + 12 + 5);
    EXPECT_EQ(u32At(natural, 4), 12u + 24 + 18 + 12 - 8); // the form, not the trailing bytes
    EXPECT_EQ(textAt(natural, natural.size() - 5, 5), "tail!");

    // sizeField applies to the chunk added last, here the bext at index 2; formSizeField replaces
    // the computed 58.
    builder.formSizeField(1000).sizeField(0x7FFFFFFF);
    const Bytes lying = builder.bytes();
    EXPECT_EQ(u32At(lying, 4), 1000u);
    EXPECT_EQ(u32At(lying, builder.headerOffset(2) + 4), 0x7FFFFFFFu);
    EXPECT_EQ(textAt(lying, builder.headerOffset(2), 4), "bext");
}

TEST(WavFixtureBuilder, DuplicateChunksAndOffsets)
{
    WavFixtureBuilder builder;
    // An empty BextFields still yields the fixed 602-byte payload, so the second bext header sits
    // at 12 + 24 + 8 + 602 = 646.
    builder.fmt().bext({}).bext({}).data(patternBytes(7), Pad::add);
    const Bytes file = builder.bytes();
    EXPECT_EQ(builder.headerOffset(0), 12u);
    EXPECT_EQ(builder.headerOffset(1), 12u + 24);
    EXPECT_EQ(builder.headerOffset(2), 12u + 24 + 8 + 602);
    EXPECT_EQ(textAt(file, builder.headerOffset(1), 4), "bext");
    EXPECT_EQ(textAt(file, builder.headerOffset(2), 4), "bext");
    EXPECT_EQ(builder.payloadOffset(3), builder.headerOffset(3) + 8);
    // The 7-byte data payload plus its pad byte ends the file 8 bytes after the payload offset.
    EXPECT_EQ(file.size(), builder.payloadOffset(3) + 8);
}

TEST(WavFixtureBuilder, TruncationCutsTheFile)
{
    WavFixtureBuilder builder;
    // Cut at 94 bytes, which keeps the headers and 50 of the 100 data bytes.
    builder.fmt().data(patternBytes(100)).truncateTo(12 + 24 + 8 + 50);
    EXPECT_EQ(builder.fileSize(), 94u);
    const Bytes file = builder.bytes();
    ASSERT_EQ(file.size(), 94u);
    // The form size field still says 12 + 24 + (8 + 100) − 8 = 136, and the data size field says
    // 100.
    EXPECT_EQ(u32At(file, 4), 12u + 24 + 108 - 8); // the size fields still claim the whole
    EXPECT_EQ(u32At(file, 12 + 24 + 4), 100u);

    const TemporaryDirectory directory;
    // Writing honours the cut too: the file on disk is 94 bytes long.
    builder.write(directory.file("cut.wav"));
    struct stat status = {};
    ASSERT_EQ(stat(directory.file("cut.wav").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 94);
}

TEST(WavFixtureBuilder, InfoItemsAreChunksInsideTheList)
{
    const Bytes file = WavFixtureBuilder().info({{"INAM", "Title"}, {"ICMT", "ab"}}).bytes();
    EXPECT_EQ(textAt(file, 12, 4), "LIST");
    // "INFO" 4 + INAM header 8 + "Title" 5 + pad 1 + ICMT header 8 + "ab" 2 = 28.
    EXPECT_EQ(u32At(file, 16), 4u + 8 + 5 + 1 + 8 + 2);
    EXPECT_EQ(textAt(file, 20, 4), "INFO");
    EXPECT_EQ(textAt(file, 24, 4), "INAM");
    EXPECT_EQ(u32At(file, 28), 5u);
    // The odd "Title" is followed by its zero pad, so the next item begins at 38.
    EXPECT_EQ(textAt(file, 32, 6), std::string("Title\0", 6));
    EXPECT_EQ(textAt(file, 38, 4), "ICMT");
    EXPECT_EQ(textAt(file, 46, 2), "ab");
}

TEST(WavFixtureBuilder, BextFieldsSitAtTheirOffsets)
{
    BextFields fields = bextOfVersion(2);
    // 300 characters, of which only the first 256 are written.
    fields.description = std::string(300, 'd'); // longer than its 256 bytes
    fields.reserved = Bytes(180, 0xEE);
    const Bytes payload = bextPayload(fields);
    ASSERT_EQ(payload.size(), 602u + fields.codingHistory.size());
    EXPECT_EQ(textAt(payload, 0, 256), std::string(256, 'd'));
    // The originator text is followed by zero fill up to its 32 bytes.
    EXPECT_EQ(textAt(payload, 256, 5), std::string("Mivo\0", 5));
    // The date at 256 + 32 + 32 = 320 and the time right after it run together with no separator.
    EXPECT_EQ(textAt(payload, 320, 18), "2024-05-0112:00:00");
    EXPECT_EQ(u64At(payload, BextOffsets::timeReference), 172'800'000u);
    // The version is 16 bits, so only the low half of the 32-bit read counts.
    EXPECT_EQ(u32At(payload, BextOffsets::version) & 0xFFFF, 2u);
    EXPECT_EQ(payload[BextOffsets::umid], patternBytes(32, 7)[0]);
    // The 32 UMID bytes are zero-filled up to 64.
    EXPECT_EQ(payload[BextOffsets::umid + 32], 0);
    EXPECT_EQ(static_cast<std::int16_t>(u32At(payload, BextOffsets::loudnessValue)), -2300);
    // Four bytes on from the loudness value, past the loudness range, lies the maximum true peak.
    EXPECT_EQ(static_cast<std::int16_t>(u32At(payload, BextOffsets::loudnessValue + 4)), -100);
    EXPECT_EQ(payload[BextOffsets::reserved], 0xEE);
    EXPECT_EQ(textAt(payload, 602, fields.codingHistory.size()), fields.codingHistory);
}

TEST(WavFixtureBuilder, Rf64SizesGoToDs64)
{
    WavFixtureBuilder builder(WavFixtureBuilder::Form::rf64);
    // 24-bit stereo makes a block align of 6, so 600 bytes are 100 sample frames.
    builder.ds64().fmt(FmtFields::pcm(2, 48000, 24)).data(patternBytes(600));
    const Bytes file = builder.bytes();
    EXPECT_EQ(textAt(file, 0, 4), "RF64");
    EXPECT_EQ(u32At(file, 4), 0xFFFFFFFFu);
    const std::uint64_t ds64 = builder.payloadOffset(0);
    // The ds64 payload holds riff size at 0, data size at 8, sample count at 16 and table length
    // at 24; the riff size is the whole file minus 8.
    EXPECT_EQ(u64At(file, ds64), file.size() - 8);
    EXPECT_EQ(u64At(file, ds64 + 8), 600u);
    EXPECT_EQ(u64At(file, ds64 + 16), 100u); // 600 bytes of 6-byte frames
    EXPECT_EQ(u32At(file, ds64 + 24), 0u);
    EXPECT_EQ(u32At(file, builder.headerOffset(2) + 4), 0xFFFFFFFFu);
}

TEST(WavFixtureBuilder, Ds64ValuesAndTableCanBeGiven)
{
    WavFixtureBuilder builder(WavFixtureBuilder::Form::rf64);
    // The given values are written unchanged although they disagree with the 8-byte data;
    // sizeField(8) replaces the RF64 default of 0xFFFFFFFF for the data chunk.
    builder.ds64({.riffSize = 3, .dataSize = 1ull << 33, .sampleCount = 5, .tableLength = 1})
        .data(patternBytes(8))
        .sizeField(8);
    const Bytes file = builder.bytes();
    // 28 fixed bytes plus one 12-byte table entry.
    EXPECT_EQ(u32At(file, 16), 28u + 12);
    EXPECT_EQ(u64At(file, 20), 3u);
    EXPECT_EQ(u64At(file, 28), 1ull << 33);
    EXPECT_EQ(u64At(file, 36), 5u);
    EXPECT_EQ(u32At(file, 44), 1u);
    EXPECT_EQ(u32At(file, builder.headerOffset(1) + 4), 8u);
}

// Files beyond 4 GiB are sparse: the audio is a hole that takes no disk space.
class LargeFixture : public testing::Test
{
protected:
    // More than 32 bits of payload, so the sizes need ds64 fields or wrap in RIFF fields.
    static constexpr std::uint64_t audioBytes = (1ull << 32) + 4000; // 4 GiB and 1000 stereo frames
    TemporaryDirectory directory;

    static std::uint64_t allocatedBytes(const std::string& path)
    {
        struct stat status = {};
        stat(path.c_str(), &status);
        // st_blocks counts 512-byte units, so this gives the disk space actually allocated rather
        // than the file's length.
        return static_cast<std::uint64_t>(status.st_blocks) * 512;
    }
};

TEST_F(LargeFixture, Rf64BeyondFourGigabytesOpensInLibsndfile)
{
    WavFixtureBuilder builder(WavFixtureBuilder::Form::rf64);
    builder.ds64().fmt(FmtFields::pcm(2, 48000, 16)).sparseData(audioBytes).info({{"INAM", "Long"}});
    const std::string path = directory.file("long.wav");
    builder.write(path);

    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The logical size covers the whole hole while under 1 MiB is allocated, which shows that the
    // hole was never written.
    EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), builder.fileSize());
    EXPECT_LT(allocatedBytes(path), 1u << 20);

    const SndfileProbe probe = probeWithSndfile(path, 16);
    ASSERT_TRUE(probe.opened) << probe.error;
    EXPECT_EQ(probe.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    // 4 bytes per 16-bit stereo frame.
    EXPECT_EQ(probe.frames, static_cast<std::int64_t>(audioBytes / 4));
    // Samples read from the hole are all zero.
    EXPECT_EQ(probe.samples, std::vector<std::int16_t>(32, 0));
}

TEST_F(LargeFixture, RiffBeyondFourGigabytesWrapsItsSizeFieldsAndKeepsTheChunksAfterTheHole)
{
    WavFixtureBuilder builder;
    // An odd payload of 4 GiB + 4001 bytes, so a pad byte follows the hole.
    builder.fmt(FmtFields::pcm(2, 48000, 16)).sparseData(audioBytes + 1).info({{"INAM", "Long"}});
    const std::string path = directory.file("long.wav");
    builder.write(path);
    EXPECT_LT(allocatedBytes(path), 1u << 20);

    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // 48 bytes cover the form header, the fmt chunk and the data header, whose size field sits at
    // 40.
    Bytes head(48);
    ASSERT_EQ(std::fread(head.data(), 1, head.size(), file), head.size());
    Bytes list(20);
    // The odd audio payload has its pad byte, so the list starts one byte further.
    ASSERT_EQ(fseeko(file, static_cast<off_t>(builder.headerOffset(2)), SEEK_SET), 0);
    ASSERT_EQ(std::fread(list.data(), 1, list.size(), file), list.size());
    std::fclose(file);

    // 12 + 24 + 8 + payload + 1 + the pad byte.
    EXPECT_EQ(builder.headerOffset(2), 12u + 24 + 8 + audioBytes + 1 + 1);
    // Only the low 32 bits of the form size fit into the field.
    EXPECT_EQ(u32At(head, 4), static_cast<std::uint32_t>(builder.fileSize() - 8));
    // (2^32 + 4001) mod 2^32 = 4001.
    EXPECT_EQ(u32At(head, 40), static_cast<std::uint32_t>(audioBytes + 1));
    EXPECT_EQ(textAt(list, 0, 4), "LIST");
    // The list type runs straight into the first item's id.
    EXPECT_EQ(textAt(list, 8, 8), "INFOINAM");
}
} // namespace
