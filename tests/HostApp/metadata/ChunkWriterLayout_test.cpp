/*
 * Tests that saving an edited, parsed WAV tree writes the expected chunk layout and the audio at
 * the expected offset. Each test builds a fixture file, parses it with parseFixture, edits the
 * outcome through the field helpers and calls saveTree. It then reads the written form back and
 * compares offsets, sizes, inode, permissions and raw bytes. Most tests also parse the saved file
 * again and open it with libsndfile, so the result must stay readable by this code and by a
 * third-party reader. The cases cover fillers, pad bytes, lists from another file, sizes beyond 32
 * bits and RF64.
 */
#include "ChunkWriterFixture.h"
#include "FaultyFileSystemCalls.h"
#include "Riff_WAVE_cstm.h"
#include "SndfileProbe.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{
// The audio of the small fixtures: two stereo 16-bit frames.
const Bytes audio = patternBytes(8);

// Fixed bext fields for the fixtures. The edits replace "Take 1" with the equally long "Take 2",
// so a description-only edit leaves the bext payload at 602 bytes.
BextFields takeBext()
{
    BextFields bext;
    bext.description = "Take 1";
    bext.originator = "Mivo";
    bext.timeReference = 48000;
    bext.version = 2;
    bext.loudnessValue = -2300;
    return bext;
}

std::u16string repeated(char16_t character, std::size_t count)
{
    return std::u16string(count, character);
}

// The non-empty values of a field record: what a file says about the chunk.
std::map<std::string, std::u16string> valuesOf(const std::optional<Chunk_Fields>& fields)
{
    // An absent record gives an empty map, and empty values are dropped, so a field set to empty
    // compares equal to a field the file never had.
    std::map<std::string, std::u16string> values;
    if (fields)
    {
        for (const auto& [key, value] : fields->values())
        {
            if (!value.empty())
            {
                values[key] = value;
            }
        }
    }
    return values;
}

// --- Where the audio goes: fillers, in place or through a new file ----------------------

struct LayoutCase
{
    // Used by PrintToStringParamName as the test name, so it must be unique and a valid
    // identifier.
    const char* name;
    std::function<WavFixtureBuilder()> fixture;
    ParseOptions options;
    std::function<void(ParseOutcome&)> edit;
    // Chunk ids with payload sizes in file order, as readWrittenForm's layout() prints them.
    const char* expectedLayout;
    std::uint64_t expectedAudioOffset;
    // True when the save must keep the file's inode, false when it must go through a new file
    // renamed over the original.
    bool inPlace;
    // Signed, because a save may shrink the file as well as grow it.
    std::int64_t fileSizeChangeBytes;
};

// fmt (24 bytes in all), bext (610), JUNK (108), data: the audio at D = 762,
// 128 bytes after the end of the bext chunk.
WavFixtureBuilder bextAndJunk()
{
    // With 12 bytes of RIFF header, 12 + 24 + 610 + 108 + 8 gives the audio offset 762.
    return WavFixtureBuilder().fmt().bext(takeBext()).chunk("JUNK", Bytes(100)).data(audio);
}

// A new Description and a coding history of historyBytes: the bext payload
// becomes 602 + historyBytes, so the chunks before the audio end at
// 12 + 634 + historyBytes.
std::function<void(ParseOutcome&)> newDescriptionAndHistory(std::size_t historyBytes)
{
    // historyBytes is captured by value because the lambda runs later, inside the test body. At 0
    // the coding history is left untouched.
    return [historyBytes](ParseOutcome& outcome)
    {
        setBextField(outcome, "description", u"Take 2");
        if (historyBytes > 0)
        {
            setBextField(outcome, "codinghistory", repeated(u'x', historyBytes));
        }
    };
}

// fmt, LIST/INFO with a 100-byte title (120 in all), data: audio at 164.
WavFixtureBuilder longTitle()
{
    // The LIST chunk is 4 ("INFO") + 8 (INAM header) + 100 = 112 bytes of payload, 120 with its
    // header, so the audio sits at 12 + 24 + 120 + 8 = 164.
    return WavFixtureBuilder().fmt().info({{"INAM", std::string(100, 'T')}}).data(audio);
}

// fmt, data, iXML of 200 bytes: the form holds 248 bytes.
WavFixtureBuilder ixmlAfterAudio()
{
    // The iXML chunk sits behind the audio, so editing it only ever changes the tail of the file.
    return WavFixtureBuilder().fmt().data(audio).chunk("iXML", Bytes(200, 'a'));
}

std::function<void(ParseOutcome&)> ixmlOf(std::size_t bytes)
{
    // Replaces the iXML text with bytes copies of 'a'. The fixture's iXML payload is 200 bytes, so
    // 100, 192 and 198 shrink it by 100, 8 and 2.
    return [bytes](ParseOutcome& outcome) { setIxml(outcome, repeated(u'a', bytes)); };
}

// Parameterised fixture: each LayoutCase runs the same test body on its own temporary take.wav.
class SaveLayout : public ChunkWriterTest, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P(SaveLayout, PlacesTheAudioAndTheFillersAsExpected)
{
    const LayoutCase& c = GetParam();
    // Writes the fixture to path() and parses it. The outcome keeps the tree that saveTree writes
    // back.
    ParseOutcome outcome = parseFixture(c.fixture(), c.options);
    // Inode and size are taken before the edit, so the in-place check and the size change measure
    // only the save.
    const struct stat before = statusOf(path());
    const SndfileProbe probeBefore = probeWithSndfile(path());
    ASSERT_TRUE(probeBefore.opened) << probeBefore.error;

    // The frame and sample counts from the probe before the save are compared with those after it,
    // so moving the audio must not change what libsndfile reads.
    c.edit(outcome);
    const SaveOutcome saved = saveTree(*outcome.root);
    ASSERT_TRUE(saved.ok()) << saved.errorKind << ": " << saved.errorText;

    const WrittenForm form = readWrittenForm(path());
    EXPECT_EQ(form.layout(), c.expectedLayout);
    EXPECT_EQ(form.audioOffset(), c.expectedAudioOffset);
    const struct stat after = statusOf(path());
    // The same inode means the bytes were rewritten in the existing file; a new inode means a
    // replacement file took its name.
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << "in place";
    EXPECT_EQ(after.st_size, before.st_size + c.fileSizeChangeBytes);
    // The RIFF size field counts everything after its first 8 bytes, so it must match the file's
    // length exactly, trailing filler included.
    EXPECT_EQ(std::uint64_t(form.formSizeField) + 8, std::uint64_t(after.st_size)) << "the form covers the file";
    const Bytes written = fileBytes(path());
    // Guards the slice below: without it, a short file would make the iterator range run past the
    // end.
    ASSERT_GE(written.size(), c.expectedAudioOffset + audio.size());
    EXPECT_EQ(Bytes(written.begin() + static_cast<std::ptrdiff_t>(c.expectedAudioOffset),
                    written.begin() + static_cast<std::ptrdiff_t>(c.expectedAudioOffset + audio.size())),
              audio);
    // The new-file path writes a temporary beside take.wav. A successful save must leave only the
    // final name in the directory.
    EXPECT_EQ(namesIn(directory.path()), std::set<std::string>{"take.wav"}) << "no temporary file left";

    const ParseOutcome reread = parseWavFile(path());
    ASSERT_TRUE(reread.ok()) << reread.errorKind << ": " << reread.errorText;
    // The edited values must survive a round trip through the file unchanged. valuesOf keeps empty
    // and missing fields from making this fail.
    EXPECT_EQ(valuesOf(reread.global().bextFields), valuesOf(outcome.global().bextFields));
    EXPECT_EQ(valuesOf(reread.global().infoFields), valuesOf(outcome.global().infoFields));
    EXPECT_EQ(valuesOf(reread.global().ixmlFields), valuesOf(outcome.global().ixmlFields));
    const SndfileProbe probeAfter = probeWithSndfile(path());
    ASSERT_TRUE(probeAfter.opened) << probeAfter.error;
    EXPECT_EQ(probeAfter.frames, probeBefore.frames);
    EXPECT_EQ(probeAfter.samples, probeBefore.samples);
}

// A copy of the default options with metadataAfterData switched on. It lets a chunk that no longer
// fits before the audio move behind it.
const ParseOptions afterData = ParseOptions().with(&ParseOptions::metadataAfterData);

// Traces for bextAndJunk, whose chunks before the audio end at 646 + h for a history of h bytes,
// with the data header at 754. At h = 102 the head ends at 748, which leaves 6 bytes, too few for
// an 8-byte filler header. The audio therefore moves to 756, and the file, 764 bytes, gets an
// 8-byte empty filler at the end: 772, or +2. At h = 130 a 16384-byte filler is put before the
// data, giving offset 17176, which is 16414 beyond 762.
INSTANTIATE_TEST_SUITE_P(
    Fillers, SaveLayout,
    testing::Values(
        // The JUNK before the audio becomes an FLLR of D - sum - 28 bytes.
        LayoutCase{"DescriptionOnly",
                   bextAndJunk,
                   {},
                   newDescriptionAndHistory(0),
                   "fmt :16,bext:602,FLLR:100,data:8",
                   762,
                   true,
                   0},
        LayoutCase{"GrowthLeavesAnEmptyFiller",
                   bextAndJunk,
                   {},
                   newDescriptionAndHistory(100),
                   "fmt :16,bext:702,FLLR:0,data:8",
                   762,
                   true,
                   0},
        // 26 bytes of room hold no filler: the audio moves 6 bytes forward,
        // and the form, 6 bytes short of its old size, ends in an empty filler.
        LayoutCase{"TooLittleRoomForAFiller",
                   bextAndJunk,
                   {},
                   newDescriptionAndHistory(102),
                   "fmt :16,bext:704,data:8,FLLR:0",
                   756,
                   false,
                   2},
        LayoutCase{"ExactFitWithoutAFiller",
                   bextAndJunk,
                   {},
                   newDescriptionAndHistory(108),
                   "fmt :16,bext:710,data:8",
                   762,
                   true,
                   0},
        LayoutCase{"HeadEndsWhereTheAudioBegan",
                   bextAndJunk,
                   {},
                   newDescriptionAndHistory(128),
                   "fmt :16,bext:730,data:8",
                   782,
                   false,
                   20},
        // 12 + sum + 8 + 16384 + 8 with sum = 764.
        LayoutCase{"HeadPastTheAudioLeavesRoomForLaterEdits",
                   bextAndJunk,
                   {},
                   newDescriptionAndHistory(130),
                   "fmt :16,bext:732,FLLR:16384,data:8",
                   17176,
                   false,
                   16414},
        LayoutCase{"ShrinkingHeadKeepsTheAudioBehindALargerFiller",
                   longTitle,
                   {},
                   [](ParseOutcome& outcome) { setInfoItem(outcome, "INAM", u"Short"); },
                   "fmt :16,LIST/INFO:18,FLLR:86,data:8",
                   164,
                   true,
                   0},
        // The form keeps its 248 bytes with a filler at the end.
        LayoutCase{"ShrinkingTailEndsInAFiller",
                   ixmlAfterAudio,
                   {},
                   ixmlOf(100),
                   "fmt :16,data:8,iXML:100,FLLR:92",
                   44,
                   true,
                   0},
        LayoutCase{"TailShorterByAFillerHeader",
                   ixmlAfterAudio,
                   {},
                   ixmlOf(192),
                   "fmt :16,data:8,iXML:192,FLLR:0",
                   44,
                   true,
                   0},
        LayoutCase{"TailShorterThanAFillerHeaderGrowsTheFile",
                   ixmlAfterAudio,
                   {},
                   ixmlOf(198),
                   "fmt :16,data:8,iXML:198,FLLR:0",
                   44,
                   true,
                   6},
        // With metadataAfterData a bext that outgrew its place moves behind the
        // audio, and the audio stays where it was.
        LayoutCase{"BextMovesBehindTheAudio", [] { return WavFixtureBuilder().fmt().bext(takeBext()).data(audio); },
                   afterData, newDescriptionAndHistory(200), "fmt :16,FLLR:602,data:8,bext:802", 654, true, 810},
        LayoutCase{
            "InfoNearestTheAudioMovesFirst",
            [] {
                // Audio at 12 + 24 + 610 + 40 + 8 = 694. After a 300-byte history both chunks go
                // behind the audio, LIST first, and their old 650 bytes become one filler with an
                // 8-byte header (642). The file grows by 40 + 910 = 950.
                return WavFixtureBuilder().fmt().bext(takeBext()).info({{"INAM", std::string(20, 'T')}}).data(audio);
            },
            afterData, newDescriptionAndHistory(300), "fmt :16,FLLR:642,data:8,LIST/INFO:32,bext:902", 694, true, 950},
        LayoutCase{"BextThatStillFitsStays", bextAndJunk, afterData, newDescriptionAndHistory(100),
                   "fmt :16,bext:702,FLLR:0,data:8", 762, true, 0}),
    testing::PrintToStringParamName());

// --- Bytes of the written file ---------------------------------------------------------

TEST_F(ChunkWriterTest, SameSizeDescriptionEditRewritesOnlyTheBextBytesInPlace)
{
    // Builds the same fixture for both descriptions, so the expected file differs from the
    // original only in the description bytes.
    auto fileWith = [](const std::string& description)
    {
        BextFields bext = takeBext();
        bext.description = description;
        // The INFO list placed after the audio must keep its bytes and position too.
        return WavFixtureBuilder().fmt().bext(bext).data(audio).info({{"INAM", "Title"}});
    };
    ParseOutcome outcome = parseFixture(fileWith("Take 1"));
    const struct stat before = statusOf(path());

    setBextField(outcome, "description", u"Take 2");
    const SaveOutcome saved = saveTree(*outcome.root);

    ASSERT_TRUE(saved.ok()) << saved.errorText;
    // Comparing the whole file against a freshly built fixture proves that no other byte changed,
    // filler or pad bytes included.
    EXPECT_EQ(fileBytes(path()), fileWith("Take 2").bytes());
    EXPECT_EQ(statusOf(path()).st_ino, before.st_ino);
}

TEST_F(ChunkWriterTest, UnchangedTreeWritesNothing)
{
    // Installed before the parse, so it counts file calls the code under test makes on its own.
    // The parse's calls are cleared below.
    FaultyFileSystemCalls calls;
    const ScopedFileSystemCalls scope(calls);
    ParseOutcome outcome = parseFixture(WavFixtureBuilder().fmt().bext(takeBext()).data(audio));
    const Bytes bytesBefore = fileBytes(path());
    const struct stat before = statusOf(path());
    // From here only the save's calls are counted.
    calls.resetCounts();

    const SaveOutcome saved = saveTree(*outcome.root);

    ASSERT_TRUE(saved.ok()) << saved.errorText;
    // Every call kind must stay at zero, so an unmodified tree may not even open or stat the file.
    for (const FaultyFileSystemCalls::Call call : FaultyFileSystemCalls::allCalls)
    {
        EXPECT_EQ(calls.count(call), 0) << static_cast<int>(call);
    }
    const struct stat after = statusOf(path());
    // An unchanged modification time, down to nanoseconds, is a second check that nothing was
    // written.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(fileBytes(path()), bytesBefore);
}

struct PadCase
{
    const char* name;
    std::function<WavFixtureBuilder()> fixture;
    ParseOptions options;
    std::function<void(ParseOutcome&)> edit;
    const char* chunkId;
    const char* payload;
};

// Each PadCase names a chunk that must be written with an odd payload and must be followed by one
// zero byte.
class OddPayload : public ChunkWriterTest, public testing::WithParamInterface<PadCase>
{
};

TEST_P(OddPayload, IsFollowedByOneZeroPadByte)
{
    const PadCase& c = GetParam();
    ParseOutcome outcome = parseFixture(c.fixture(), c.options);
    c.edit(outcome);

    const SaveOutcome saved = saveTree(*outcome.root);

    ASSERT_TRUE(saved.ok()) << saved.errorText;
    const WrittenForm form = readWrittenForm(path());
    const WrittenChunk* chunk = form.find(c.chunkId);
    ASSERT_NE(chunk, nullptr) << form.layout();
    const std::string payload = c.payload;
    // The size field holds the odd payload length, without the pad byte.
    EXPECT_EQ(chunk->sizeField, payload.size());
    const Bytes written = fileBytes(path());
    const auto start = written.begin() + static_cast<std::ptrdiff_t>(chunk->headerOffset + 8);
    // Strictly greater: one more byte must exist after the payload for the pad check.
    ASSERT_GT(written.end() - start, static_cast<std::ptrdiff_t>(payload.size()));
    EXPECT_EQ(Bytes(start, start + static_cast<std::ptrdiff_t>(payload.size())), bytesOf(payload));
    // A RIFF chunk with an odd payload is followed by a pad byte, so the next chunk starts on an
    // even offset.
    EXPECT_EQ(*(start + static_cast<std::ptrdiff_t>(payload.size())), 0);
    // Default options have no padding correction, so a missing pad byte would misplace every later
    // chunk and fail this parse.
    const ParseOutcome reread = parseWavFile(path()); // without padding correction
    EXPECT_TRUE(reread.ok()) << reread.errorText;
    EXPECT_TRUE(probeWithSndfile(path()).opened);
}

INSTANTIATE_TEST_SUITE_P(
    Padding, OddPayload,
    testing::Values(
        PadCase{"NewChunk",
                [] { return WavFixtureBuilder().fmt().data(audio); },
                {},
                [](ParseOutcome& outcome) { setIxml(outcome, u"abc"); },
                "iXML",
                "abc"},
        PadCase{"ChunkReadWithoutItsPadByte",
                [] { return WavFixtureBuilder().fmt().chunk("abcd", bytesOf("hello"), Pad::omit).data(audio); },
                ParseOptions().with(&ParseOptions::allowPaddingCorrection), [](ParseOutcome&) {}, "abcd", "hello"}),
    testing::PrintToStringParamName());

TEST_F(ChunkWriterTest, TemporaryFileTakesTheOriginalsPermissions)
{
    ParseOutcome outcome = parseFixture(bextAndJunk());
    // A mode other than the default a new file would likely get, so copying it from the original
    // can be seen.
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    const struct stat before = statusOf(path());

    // A 1000-byte history cannot fit in the 100-byte JUNK room, so the save must go through a new
    // file, as the inode check below confirms.
    setBextField(outcome, "codinghistory", repeated(u'x', 1000));
    ASSERT_TRUE(saveTree(*outcome.root).ok());

    const struct stat after = statusOf(path());
    EXPECT_NE(after.st_ino, before.st_ino);
    // Only the permission bits are compared; the file-type bits of st_mode are masked off.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// A LIST kept verbatim in one file and carried into another keeps its list type.
TEST_F(ChunkWriterTest, ListCarriedFromAnotherFileIsWrittenWithItsListType)
{
    const std::string sourcePath = directory.file("source.wav");
    WavFixtureBuilder().fmt().list("adtl", {{"labl", bytesOf("cue1")}}).data(audio).write(sourcePath);
    const ParseOutcome source = parseWavFile(sourcePath);
    ASSERT_TRUE(source.ok());
    const ChunkCode adtl = fourCharacterCode("adtl");
    // The list node belongs to the source tree. The new node below is built from it and given the
    // target's global record.
    const Riff_Base& sourceList = *childWithCode(*waveForm(*source.root), adtl);

    ParseOutcome target = parseFixture(WavFixtureBuilder().fmt().data(audio));
    Riff_Base& form = *target.root->children()[0];
    form.appendChild(std::make_unique<Riff_WAVE_cstm>(sourceList, &target.global()));
    target.root->modifyPath(ChunkCodes::wave, adtl);
    const SaveOutcome saved = saveTree(*target.root);

    ASSERT_TRUE(saved.ok()) << saved.errorText;
    // LIST/adtl:16 is 4 bytes of list type, an 8-byte labl header and 4 bytes of "cue1". Writing
    // it with any other list type would change the layout string.
    EXPECT_EQ(readWrittenForm(path()).layout(), "fmt :16,data:8,LIST/adtl:16");
    const ParseOutcome reread = parseWavFile(path());
    ASSERT_TRUE(reread.ok()) << reread.errorText;
    const Riff_Base* list = childWithCode(*waveForm(*reread.root), adtl);
    ASSERT_NE(list, nullptr);
    // The payload, list type included, must be byte for byte what the source file held.
    EXPECT_EQ(list->payload(), sourceList.payload());
    EXPECT_TRUE(probeWithSndfile(path()).opened);
}

// --- Sizes beyond 32 bits -------------------------------------------------------------------

// A node that claims a payload it does not hold, as a chunk grown beyond what
// a 32-bit size field can describe would.
class SizeOnlyNode : public Riff_Base
{
public:
    SizeOnlyNode(Chunk_Global* owner, std::uint64_t payloadBytes)
        : Riff_Base(owner)
    {
        initialiseAsNew(2, 0, fourCharacterCode("big "));
        // Sets the size the writer will see without storing any payload bytes behind it.
        payloadSize_ = payloadBytes;
    }
};

struct OversizeCase
{
    const char* name;
    std::uint64_t payloadBytes;
    const char* expectedText;
};

class OversizedChunk : public ChunkWriterTest, public testing::WithParamInterface<OversizeCase>
{
};

// Both cases expect the save to fail with exception_write. The original file must stay byte for
// byte as it was, and no temporary file may remain.
TEST_P(OversizedChunk, IsRefusedBeforeTheFileIsTouched)
{
    const OversizeCase& c = GetParam();
    ParseOutcome outcome = parseFixture(WavFixtureBuilder().fmt().bext(takeBext()).data(audio));
    const Bytes before = fileBytes(path());
    Riff_Base& form = *outcome.root->children()[0];
    // Appended to the WAVE form, the first child of the root.
    form.appendChild(std::make_unique<SizeOnlyNode>(&outcome.global(), c.payloadBytes));
    // A real edit next to the oversized node, so the tree has something to write.
    setBextField(outcome, "description", u"Take 2");

    const SaveOutcome saved = saveTree(*outcome.root);

    EXPECT_EQ(saved.errorKind, "exception_write");
    EXPECT_EQ(saved.errorText, c.expectedText);
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(namesIn(directory.path()), std::set<std::string>{"take.wav"});
}

// 0x100000000 is one more than a 32-bit size field can hold and is refused as too big. 0xFFFFFFFF
// fits the field, but writing fails because the node holds no bytes.
INSTANTIATE_TEST_SUITE_P(BlockSize, OversizedChunk,
                         testing::Values(OversizeCase{"BeyondThe32BitField", 0x100000000, "Block size is too big"},
                                         // The largest size that fits is written, but a size without
                                         // the bytes behind it is refused too.
                                         OversizeCase{"LargestFieldWithoutItsBytes", 0xFFFFFFFF,
                                                      "error during writing"}),
                         testing::PrintToStringParamName());

struct Rf64Case
{
    const char* name;
    std::function<WavFixtureBuilder()> fixture;
    std::function<void(ParseOutcome&)> edit;
    const char* expectedLayout;
    std::uint64_t expectedAudioOffset;
    std::uint64_t audioBytes;
    // The RIFF form size field the test expects.
    std::optional<std::uint32_t> expectedFormSizeField; // none: the file's size - 8
    std::uint32_t expectedDataSizeField;
    // As in LayoutCase, compared through inode equality before and after the save.
    bool inPlace;
};

class Rf64Save : public ChunkWriterTest, public testing::WithParamInterface<Rf64Case>
{
};

// For RF64 the 32-bit RIFF size field holds 0xFFFFFFFF, and the ds64 chunk carries the real 64-bit
// RIFF size, data size and sample count.
TEST_P(Rf64Save, WritesTheSizesThatDoNotFitIntoDs64)
{
    const Rf64Case& c = GetParam();
    ParseOutcome outcome = parseFixture(c.fixture());
    const struct stat before = statusOf(path());

    c.edit(outcome);
    const SaveOutcome saved = saveTree(*outcome.root);

    ASSERT_TRUE(saved.ok()) << saved.errorText;
    const struct stat after = statusOf(path());
    const std::uint64_t fileSize = static_cast<std::uint64_t>(after.st_size);
    const WrittenForm form = readWrittenForm(path());
    EXPECT_EQ(form.formId, "RF64");
    // value_or falls back to the real size, for files that still fit 32 bits.
    EXPECT_EQ(form.formSizeField, c.expectedFormSizeField.value_or(static_cast<std::uint32_t>(fileSize - 8)));
    EXPECT_EQ(form.layout(), c.expectedLayout);
    EXPECT_EQ(form.audioOffset(), c.expectedAudioOffset);
    // A data size that fits 32 bits is written as is; a larger one is written as 0xFFFFFFFF and
    // left to ds64.
    EXPECT_EQ(form.find("data")->sizeField, c.expectedDataSizeField);
    // ds64 always carries the true form size, whichever value the 32-bit field holds.
    EXPECT_EQ(form.ds64RiffSize, fileSize - 8);
    EXPECT_EQ(form.ds64DataSize, c.audioBytes);
    // A stereo 16-bit frame is 4 bytes, so the sample count here is bytes / 4.
    EXPECT_EQ(form.ds64SampleCount, c.audioBytes / 4);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    // The audio is a hole in the file: writing any of it would have filled it.
    EXPECT_LT(static_cast<std::uint64_t>(after.st_blocks) * 512, 1u << 20);

    const ParseOutcome reread = parseWavFile(path());
    ASSERT_TRUE(reread.ok()) << reread.errorText;
    EXPECT_EQ(valuesOf(reread.global().ixmlFields), valuesOf(outcome.global().ixmlFields));
    EXPECT_EQ(valuesOf(reread.global().bextFields), valuesOf(outcome.global().bextFields));
    const SndfileProbe probe = probeWithSndfile(path(), 4096);
    ASSERT_TRUE(probe.opened) << probe.error;
    EXPECT_EQ(probe.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(static_cast<std::uint64_t>(probe.frames), c.audioBytes / 4);
}

// 4 KiB below 4 GiB: the audio alone fits a 32-bit size, but with the headers the form comes
// within 48 bytes of the limit.
constexpr std::uint64_t justBelow4GiB = 0xFFFFF000;
// Larger than any 32-bit size, so the data size must come from ds64.
constexpr std::uint64_t fiveGiB = 5ull << 30;

// In the first case the audio stays at 12 + 24 + 4008 + 8 = 4052. The inserted ds64 chunk (8 + 28)
// takes 36 bytes from the 4000-byte filler, leaving 3964. In the third case a new file is needed:
// 12 + 36 + 24 + 910 + 16392 + 8 gives the offset 17382.
INSTANTIATE_TEST_SUITE_P(
    Rf64, Rf64Save,
    testing::Values(
        // The form held 0xFFFFFFD0 bytes; 108 more make it RF64. The ds64 chunk
        // (36 bytes) takes room from the filler before the audio.
        Rf64Case{"RiffGrowsPastFourGiBInPlace",
                 [] { return WavFixtureBuilder().fmt().chunk("JUNK", Bytes(4000)).sparseData(justBelow4GiB); },
                 ixmlOf(100), "ds64:28,fmt :16,FLLR:3964,data:4294963200,iXML:100", 4052, justBelow4GiB, 0xFFFFFFFF,
                 static_cast<std::uint32_t>(justBelow4GiB), true},
        Rf64Case{"AudioBeyondFourGiB",
                 []
                 {
                     // Already RF64 with a ds64 chunk, so the ds64 sizes are rewritten in place
                     // and the filler keeps all 4000 bytes: audio at 12 + 36 + 24 + 4008 + 8 =
                     // 4088.
                     return WavFixtureBuilder(WavFixtureBuilder::Form::rf64)
                         .ds64()
                         .fmt()
                         .chunk("JUNK", Bytes(4000))
                         .sparseData(fiveGiB);
                 },
                 ixmlOf(100), "ds64:28,fmt :16,FLLR:4000,data:5368709120,iXML:100", 4088, fiveGiB, 0xFFFFFFFF,
                 0xFFFFFFFF, true},
        // An RF64 file that fits 32 bits keeps its ds64 sizes true after a
        // rewrite that grows it.
        Rf64Case{
            "SmallRf64GrowingThroughANewFile",
            []
            { return WavFixtureBuilder(WavFixtureBuilder::Form::rf64).ds64().fmt().bext(takeBext()).data(Bytes(8)); },
            newDescriptionAndHistory(300), "ds64:28,fmt :16,bext:902,FLLR:16384,data:8", 17382, 8, std::nullopt, 8,
            false}),
    testing::PrintToStringParamName());
} // namespace
