/*
 * Checks that parsing a WAV or RF64 file into a chunk tree either succeeds or fails with exactly
 * the expected format error, and that the tree and the global record built from it match the file.
 * Each parameterized suite builds its file from a WavFixtureBuilder lambda, parses it through the
 * ChunkTreeTest fixture, and compares errorKind and errorText. The plain tests look at levels,
 * offsets, sizes, modified and resized flags, and parsed field values. Further cases cover RF64
 * audio beyond 4 GiB sized through ds64, the optional MD5 of the audio payload, and read errors
 * injected by a FaultyFileSystemCalls that a ScopedFileSystemCalls keeps in force for its scope.
 */
#include "ChunkTreeFixture.h"
#include "FaultyFileSystemCalls.h"
#include "Riff_WAVE_axml.h"
#include "Riff_WAVE_data.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// 5 × 2^30 = 5368709120 bytes, more than the 4294967295 a 32-bit size field can hold, so such a
// size can only come from ds64.
constexpr std::uint64_t fiveGiB = 5ull << 30;

// --- Outcomes of whole files ---------------------------------------------------

struct ParseCase
{
    const char* name;
    // Built when the case runs, not when the suite is instantiated, so each run gets its own
    // builder to chain on.
    std::function<WavFixtureBuilder()> fixture;
    const char* expectedError; // what() of the failure; "" when the file must parse
    // Left default except in the padding cases, which switch on allowPaddingCorrection.
    ParseOptions options = {};
};

class ParsingOutcome : public ChunkTreeTest, public testing::WithParamInterface<ParseCase>
{
};

// An empty expected text means the parse must succeed, and errorText is printed if it does not;
// otherwise the failure must be of kind "exception_valid" with exactly that text.
TEST_P(ParsingOutcome, GivesTheTreeOrTheFormatError)
{
    const ParseCase& c = GetParam();
    const ParseOutcome outcome = parse(c.fixture(), c.options);
    // expectedError is a C string, so its emptiness is tested through its first character.
    if (c.expectedError[0] == '\0')
    {
        EXPECT_TRUE(outcome.ok()) << outcome.errorText;
    }
    else
    {
        EXPECT_EQ(outcome.errorKind, "exception_valid");
        EXPECT_EQ(outcome.errorText, c.expectedError);
    }
}

// A stereo 48 kHz 16-bit PCM file with 8 bytes of audio, the base that most cases then change.
WavFixtureBuilder pcm()
{
    return WavFixtureBuilder().fmt(FmtFields::pcm(2, 48000, 16)).data(patternBytes(8));
}

WavFixtureBuilder rf64(const Ds64Fields& ds64)
{
    // ds64 comes right after the form header; the tests expect rf64({}) to parse, so the default
    // fields agree with the file built around them.
    return WavFixtureBuilder(WavFixtureBuilder::Form::rf64).ds64(ds64).fmt().data(patternBytes(8));
}

// An RF64 file whose ds64 values are changed by set.
template <class Set>
WavFixtureBuilder rf64With(Set set)
{
    // Starts from the default fields so that each case changes a single value through set.
    Ds64Fields fields;
    set(fields);
    return rf64(fields);
}

// Used to append a complete second file after the first one.
Bytes fileBytes(const WavFixtureBuilder& fixture)
{
    return fixture.bytes();
}

// Header and size checks: a 0-byte file has no WAV header, a 6-byte file is too small for one, and
// a form size 2 bytes past the end of the file counts as truncated. A form size of 4 + 24 + 4 = 32
// bytes ends before the chunks after it are complete, which counts as small. A whole second file
// appended after the first is reported as a second WAVE chunk.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParsingOutcome,
    testing::Values(
        ParseCase{"PlainPcmFile", [] { return pcm(); }, ""},
        ParseCase{"NeitherRiffNorRf64", [] { return pcm().formId("RIFX"); }, "invalid Wave: no RIFF/RF64 header"},
        ParseCase{"RiffFormOtherThanWave", [] { return WavFixtureBuilder().formType("AVI ").chunk("avih", Bytes(56)); },
                  "invalid Wave: no WAV header"},
        ParseCase{"EmptyFile", [] { return pcm().truncateTo(0); }, "invalid Wave: no WAV header"},
        ParseCase{"FileShorterThanAHeader", [] { return pcm().truncateTo(6); }, "invalid Wave: small"},
        ParseCase{"FormCutByTheEndOfTheFile", [] { return pcm().truncateTo(pcm().fileSize() - 2); },
                  "invalid Wave: truncated"},
        ParseCase{"ChunkReachingPastItsForm",
                  [] { return WavFixtureBuilder().fmt().chunk("abcd", Bytes(8)).sizeField(100).data(Bytes(8)); },
                  "invalid Wave: truncated"},
        ParseCase{"FormSizeSmallerThanItsChunks", [] { return pcm().formSizeField(4 + 24 + 4); },
                  "invalid Wave: small"},
        ParseCase{"ListWithoutRoomForItsType", [] { return WavFixtureBuilder().fmt().chunk("LIST", bytesOf("IN")); },
                  "invalid Wave: small"},
        ParseCase{
            "ListSizeTooSmallForItsType",
            [] {
                // sizeField rewrites the size of the chunk added just before it, here the LIST, to
                // 2, fewer than the 4 bytes its list type needs.
                return WavFixtureBuilder().fmt().list("INFO", {{"INAM", bytesOf("x")}}).sizeField(2).data(Bytes(8));
            },
            "invalid Wave: small"},
        ParseCase{"BytesAfterTheForm",
                  [] {
                      // Bytes after the form are read as another top-level header, so JUNK there
                      // is not skipped as filler but fails as not being RIFF or RF64.
                      return pcm().trailing(Bytes{'J', 'U', 'N', 'K', 0, 0, 0, 0});
                  },
                  "invalid Wave: no RIFF/RF64 header"},
        ParseCase{"SecondWaveForm", [] { return pcm().trailing(fileBytes(pcm())); }, "invalid Wave: 2 WAVE chunks"}),
    testing::PrintToStringParamName());

// RF64 size checks: the correct riffSize is fileSize − 8, so + 2 claims 2 bytes the file lacks.
// Sizes of 2^64 − 2, and 2^64 − 1 for the data, must fail as truncated. A riffSize of 3 is below
// the 4-byte form type, and one of 20 ends before the ds64 chunk itself does. A ds64 with a table
// of sizes is refused, while a RIFF form that carries a ds64 still parses.
INSTANTIATE_TEST_SUITE_P(
    Rf64, ParsingOutcome,
    testing::Values(
        ParseCase{"FormOfUnknownSizeMeasuredByDs64", [] { return rf64({}); }, ""},
        ParseCase{"FormOfUnknownSizeWithoutDs64",
                  [] { return WavFixtureBuilder(WavFixtureBuilder::Form::rf64).fmt().data(Bytes(8)); },
                  "invalid Wave: truncated"},
        ParseCase{"RiffSizePastTheEndOfTheFile",
                  [] { return rf64With([](Ds64Fields& fields) { fields.riffSize = rf64({}).fileSize() - 8 + 2; }); },
                  "invalid Wave: truncated"},
        ParseCase{"RiffSizeNearTwoTo64",
                  [] { return rf64With([](Ds64Fields& fields) { fields.riffSize = ~0ull - 1; }); },
                  "invalid Wave: truncated"},
        ParseCase{"DataSizeNearTwoTo64",
                  [] { return rf64With([](Ds64Fields& fields) { fields.dataSize = ~0ull - 1; }); },
                  "invalid Wave: truncated"},
        ParseCase{"DataSizeUnknown", [] { return rf64With([](Ds64Fields& fields) { fields.dataSize = ~0ull; }); },
                  "invalid Wave: truncated"},
        ParseCase{"DataSizePastTheEndOfTheFile",
                  [] { return rf64With([](Ds64Fields& fields) { fields.dataSize = 10; }); }, "invalid Wave: truncated"},
        ParseCase{"RiffSizeBelowTheFormType", [] { return rf64With([](Ds64Fields& fields) { fields.riffSize = 3; }); },
                  "invalid Wave: riffSize"},
        ParseCase{"RiffSizeEndingBeforeTheDs64ItCameFrom",
                  [] { return rf64With([](Ds64Fields& fields) { fields.riffSize = 20; }); }, "invalid Wave: riffSize"},
        ParseCase{"Ds64WithATableOfSizes", [] { return rf64With([](Ds64Fields& fields) { fields.tableLength = 1; }); },
                  "invalid Wave: extended ds64 is not supported"},
        ParseCase{"RiffFormWithDs64SizedByIt", [] { return WavFixtureBuilder().ds64({}).fmt().data(patternBytes(8)); },
                  ""}),
    testing::PrintToStringParamName());

// An odd-sized chunk must be followed by a pad byte. With Pad::omit the next id starts one byte
// early, or the file ends one byte short, which is an error unless allowPaddingCorrection is set.
INSTANTIATE_TEST_SUITE_P(
    Padding, ParsingOutcome,
    testing::Values(
        ParseCase{"OddChunkWithItsPadByte",
                  [] { return WavFixtureBuilder().fmt().chunk("abcd", Bytes(3)).data(Bytes(8)); }, ""},
        ParseCase{"OddChunkFollowedByTheNextId",
                  [] { return WavFixtureBuilder().fmt().chunk("abcd", Bytes(3), Pad::omit).data(Bytes(8)); },
                  "invalid Wave: padding"},
        ParseCase{"OddChunkFollowedByTheNextIdCorrected",
                  [] { return WavFixtureBuilder().fmt().chunk("abcd", Bytes(3), Pad::omit).data(Bytes(8)); }, "",
                  ParseOptions().with(&ParseOptions::allowPaddingCorrection)},
        ParseCase{"OddLastChunkAtTheEndOfTheFile", [] { return WavFixtureBuilder().fmt().data(Bytes(3), Pad::omit); },
                  "invalid Wave: padding"},
        ParseCase{"OddLastChunkAtTheEndOfTheFileCorrected",
                  [] { return WavFixtureBuilder().fmt().data(Bytes(3), Pad::omit); }, "",
                  ParseOptions().with(&ParseOptions::allowPaddingCorrection)},
        ParseCase{"OddInfoItemFollowedByTheNextItem",
                  [] {
                      // Padding is checked inside an INFO list too; this case has no variant with
                      // correction here.
                      return WavFixtureBuilder().fmt().list(
                          "INFO", {{"INAM", bytesOf("abc"), Pad::omit}, {"IART", bytesOf("de")}});
                  },
                  "invalid Wave: padding"}),
    testing::PrintToStringParamName());

// Puts the chunk twice between fmt and data, so the second copy is met before the audio.
WavFixtureBuilder twice(const char* id, const Bytes& payload)
{
    return WavFixtureBuilder().fmt().chunk(id, payload).chunk(id, payload).data(Bytes(8));
}

// Each known chunk kind may occur once, and the second copy fails with "2 <name> chunks".
// pcm().fmt and pcm().data add their second copy after the audio. Chunks of an unknown id may
// repeat.
INSTANTIATE_TEST_SUITE_P(
    Duplicates, ParsingOutcome,
    testing::Values(
        ParseCase{"Fmt", [] { return pcm().fmt(FmtFields::pcm(2, 48000, 16)); }, "invalid Wave: 2 fmt_ chunks"},
        ParseCase{"Data", [] { return pcm().data(Bytes(8)); }, "invalid Wave: 2 data chunks"},
        ParseCase{"Ds64", [] { return rf64({}).ds64({}); }, "invalid Wave: 2 ds64 chunks"},
        ParseCase{"Bext", [] { return twice("bext", bextPayload({})); }, "invalid Wave: 2 bext chunks"},
        ParseCase{"Info",
                  [] {
                      // Two LIST chunks of type INFO: the error names the list type, not LIST.
                      return twice("LIST", listPayload("INFO", {{"INAM", bytesOf("a")}}));
                  },
                  "invalid Wave: 2 INFO chunks"},
        ParseCase{"InfoItem",
                  [] {
                      // A repeated INFO item is a duplicate even when another item lies between
                      // the two copies.
                      return WavFixtureBuilder().fmt().info({{"INAM", "one"}, {"IART", "x"}, {"INAM", "two"}});
                  },
                  "invalid Wave: 2 INAM chunks"},
        ParseCase{"Ixml", [] { return twice("iXML", bytesOf("<a/>")); }, "invalid Wave: 2 iXML chunks"},
        ParseCase{"AxmlInBothSpellings",
                  []
                  { return WavFixtureBuilder().fmt().chunk("axml", bytesOf("<a/>")).chunk("aXML", bytesOf("<b/>")); },
                  "invalid Wave: 2 aXML chunks"},
        ParseCase{"Xmp", [] { return twice("_PMX", bytesOf("<x/>")); }, "invalid Wave: 2 XMP chunks"},
        ParseCase{"Md5", [] { return twice("MD5 ", patternBytes(16)); }, "invalid Wave: 2 MD5 chunks"},
        ParseCase{"UnknownChunksAreKeptBoth", [] { return twice("abcd", Bytes(4)); }, ""}),
    testing::PrintToStringParamName());

// --- What the tree holds -------------------------------------------------------------

TEST_F(ChunkTreeTest, TreeMirrorsTheFile)
{
    // Order in the builder fixes the indexes used by headerOffset(1) and payloadOffset(2): fmt 0,
    // abcd 1, data 2.
    WavFixtureBuilder fixture;
    fixture.fmt(FmtFields::pcm(1, 44100, 24)).chunk("abcd", Bytes(5)).data(patternBytes(30));
    const ParseOutcome outcome = parseValid(fixture);
    // The root sits above the form as a level-0 node covering the whole file.
    const Riff& root = *outcome.root;
    EXPECT_EQ(root.level(), 0u);
    // −8 puts an 8-byte header before offset 0, so the root's payload starts at the first byte of
    // the file.
    EXPECT_EQ(root.headerOffset(), -8);
    EXPECT_EQ(root.payloadSize(), fixture.fileSize());
    ASSERT_EQ(root.children().size(), 1u);

    const Riff_Base& form = *root.children()[0];
    EXPECT_EQ(form.level(), 1u);
    EXPECT_EQ(form.containerId(), ChunkCodes::riff);
    EXPECT_EQ(form.code(), ChunkCodes::wave);
    // 12 bytes: the id, the 32-bit size and the 4-byte form type.
    EXPECT_EQ(form.headerSize(), 12u);
    EXPECT_EQ(form.headerOffset(), 0);
    EXPECT_EQ(form.payloadSize(), fixture.fileSize() - 12);
    EXPECT_EQ(childCodes(form), "fmt ,abcd,data");

    // Index 1 is the abcd chunk, which is kept as it was read because its id is unknown.
    const Riff_Base& verbatim = *form.children()[1];
    EXPECT_EQ(verbatim.level(), 2u);
    EXPECT_EQ(verbatim.headerOffset(), static_cast<std::int64_t>(fixture.headerOffset(1)));
    EXPECT_EQ(verbatim.payloadSize(), 5u);
    EXPECT_EQ(verbatim.payload(), Bytes(5));

    const Chunk_Global& global = outcome.global();
    // The form's size as read, which excludes the 12-byte form header.
    EXPECT_EQ(global.waveSizeAsRead, fixture.fileSize() - 12);
    ASSERT_TRUE(global.fmtValues);
    EXPECT_EQ(global.fmtValues->sampleRate, 44100u);
    // 1 channel × 24 bits / 8 = 3 bytes per frame.
    EXPECT_EQ(global.fmtValues->blockAlign, 3u);
    ASSERT_TRUE(global.dataPlace);
    EXPECT_EQ(global.dataPlace->payloadOffset, fixture.payloadOffset(2));
    EXPECT_EQ(global.dataPlace->payloadSize, 30u);
    // Only the unknown chunk is listed; fmt and data are parsed into their own fields.
    EXPECT_EQ(global.verbatimChunkIds, std::vector<std::string>{"abcd"});
    EXPECT_FALSE(global.isRf64);
    // A fresh parse leaves nothing to write back.
    EXPECT_FALSE(root.modified());
    EXPECT_FALSE(root.resized());
}

TEST_F(ChunkTreeTest, FillersAreDroppedUnlistedAndOtherChunksKeptVerbatim)
{
    WavFixtureBuilder fixture;
    // JUNK, FLLR, PAD , junk and FILR are fillers in these cases, a FILR after the audio included;
    // the JUNK inside INFO is one too.
    fixture.fmt()
        .chunk("JUNK", Bytes(4096))
        .chunk("abcd", bytesOf("kept"))
        .chunk("FLLR", Bytes(12))
        .list("adtl", {{"labl", bytesOf("cue")}})
        .chunk("PAD ", Bytes(2))
        .list("INFO", {{"INAM", bytesOf("Title")}, {"JUNK", Bytes(6)}, {"IART", bytesOf("Artist")}})
        .chunk("junk", Bytes(1))
        .data(patternBytes(8))
        .chunk("FILR", Bytes(4));
    const ParseOutcome outcome = parseValid(fixture);
    const Riff_Base& form = *waveForm(*outcome.root);
    // Lists show as LIST/<type>; the fillers leave no node behind.
    EXPECT_EQ(childCodes(form), "fmt ,abcd,LIST/adtl,LIST/INFO,data");
    EXPECT_EQ(childCodes(*childWithCode(form, ChunkCodes::info)), "INAM,IART");
    // An unknown list is recorded under its list type "adtl", not under LIST.
    EXPECT_EQ(outcome.global().verbatimChunkIds, (std::vector<std::string>{"abcd", "adtl"}));
    Bytes adtlPayload = listPayload("adtl", {{"labl", bytesOf("cue")}});
    adtlPayload.erase(adtlPayload.begin(), adtlPayload.begin() + 4); // the list type is part of the header
    EXPECT_EQ(childWithCode(form, fourCharacterCode("adtl"))->payload(), adtlPayload);
    const Chunk_Fields& info = *outcome.global().infoFields;
    // The JUNK inside INFO is neither a node nor a field.
    EXPECT_EQ(info.values().size(), 2u);
    EXPECT_EQ(info.valueOf("INAM"), u"Title");
    EXPECT_EQ(info.valueOf("IART"), u"Artist");
    // Dropping fillers is no change of the file: nothing has to be rewritten.
    EXPECT_FALSE(outcome.root->modified());
}

TEST_F(ChunkTreeTest, AxmlSpelledInUpperCaseIsReadAsAxml)
{
    // pcmFileWith gives a PCM file with the listed extra chunks.
    const ParseOutcome outcome = parseValid(pcmFileWith({{"aXML", bytesOf("<ebuCore/>")}}));
    const Riff_Base* axml = childWithCode(*waveForm(*outcome.root), ChunkCodes::axml);
    ASSERT_NE(axml, nullptr);
    // The upper-case spelling is parsed into the axml chunk class, not kept verbatim.
    EXPECT_NE(dynamic_cast<const Riff_WAVE_axml*>(axml), nullptr);
    // The field "axml" holds the whole payload as UTF-16 text.
    EXPECT_EQ(outcome.global().axmlFields->valueOf("axml"), u"<ebuCore/>");
}

TEST_F(ChunkTreeTest, CorrectedPaddingMarksTheChunkAndItsParentsAndParsingGoesOn)
{
    WavFixtureBuilder fixture;
    fixture.fmt()
        .chunk("abcd", bytesOf("xyz"), Pad::omit)
        .list("INFO", {{"INAM", bytesOf("odd"), Pad::omit}, {"IART", bytesOf("Artist")}})
        .data(patternBytes(8));
    // Both the abcd chunk and the INAM item lack their pad byte; with correction both are taken as
    // read and parsing goes on.
    const ParseOutcome outcome = parseValid(fixture, ParseOptions().with(&ParseOptions::allowPaddingCorrection));
    const Chunk_Global& global = outcome.global();
    EXPECT_TRUE(global.paddingCorrected);
    const Riff_Base& form = *waveForm(*outcome.root);
    EXPECT_EQ(childCodes(form), "fmt ,abcd,LIST/INFO,data");

    const Riff_Base& odd = *form.children()[1];
    // Modified and resized, because the save must write the missing pad byte.
    EXPECT_TRUE(odd.modified());
    EXPECT_TRUE(odd.resized());
    // The payload stays 3 bytes; the pad is not part of it.
    EXPECT_EQ(odd.payload(), bytesOf("xyz"));
    const Riff_Base& info = *form.children()[2];
    EXPECT_TRUE(info.modified());
    EXPECT_TRUE(info.children()[0]->modified());
    // A sibling after a corrected item is not marked; only the corrected chunk and its ancestors
    // are.
    EXPECT_FALSE(info.children()[1]->modified());
    EXPECT_EQ(global.infoFields->valueOf("INAM"), u"odd");
    EXPECT_EQ(global.infoFields->valueOf("IART"), u"Artist");
    EXPECT_FALSE(form.children()[0]->modified());
    EXPECT_TRUE(form.modified());
    EXPECT_TRUE(form.resized());
    EXPECT_TRUE(outcome.root->modified());
    // The data chunk is still found with its 8 bytes after two uncorrected odd chunks.
    EXPECT_EQ(global.dataPlace->payloadSize, 8u);
}

TEST_F(ChunkTreeTest, PaddingThatIsPresentChangesNothing)
{
    // The chunk's pad byte is present, so correction being allowed has nothing to do.
    const ParseOutcome outcome =
        parseValid(pcmFileWith({{"abcd", bytesOf("xyz")}}), ParseOptions().with(&ParseOptions::allowPaddingCorrection));
    EXPECT_FALSE(outcome.global().paddingCorrected);
    EXPECT_FALSE(outcome.root->modified());
}

// --- RF64 -------------------------------------------------------------------------

struct Rf64DataCase
{
    const char* name;
    bool lowBitsInHeader; // the data header holds the low 32 bits of the size, not 0xFFFFFFFF
};

class Rf64BeyondFourGiB : public ChunkTreeTest, public testing::WithParamInterface<Rf64DataCase>
{
};

TEST_P(Rf64BeyondFourGiB, DataIsSizedFromDs64AndSkipped)
{
    // 5368709120 + 6 = 5368709126 bytes of audio.
    const std::uint64_t dataBytes = fiveGiB + 6;
    WavFixtureBuilder fixture(WavFixtureBuilder::Form::rf64);
    // 2 channels of 24 bits make 6-byte frames for the sample count checked below.
    fixture.ds64({}).fmt(FmtFields::pcm(2, 48000, 24)).sparseData(dataBytes);
    if (GetParam().lowBitsInHeader)
    {
        // The cast keeps the low 32 bits: 5368709126 − 2^32 = 1073741830.
        fixture.sizeField(static_cast<std::uint32_t>(dataBytes));
    }
    BextFields bext;
    bext.description = "after the audio";
    // bext comes after the audio, so the parser can only reach it by skipping the data at its ds64
    // size.
    fixture.bext(bext);

    const ParseOutcome outcome = parseValid(fixture);
    const Chunk_Global& global = outcome.global();
    EXPECT_TRUE(global.isRf64);
    ASSERT_TRUE(global.ds64Values);
    EXPECT_EQ(global.ds64Values->dataSize, dataBytes);
    // riffSize counts everything after the RF64 id and its size field, hence fileSize − 8.
    EXPECT_EQ(global.ds64Values->riffSize, fixture.fileSize() - 8);
    // Integer division: 5368709126 / 6 = 894784854, dropping a remainder of 2.
    EXPECT_EQ(global.ds64Values->sampleCount, dataBytes / 6);
    EXPECT_EQ(global.waveSizeAsRead, fixture.fileSize() - 12);
    EXPECT_EQ(global.dataPlace->payloadOffset, fixture.payloadOffset(2));
    EXPECT_EQ(global.dataPlace->payloadSize, dataBytes);
    EXPECT_EQ(global.bextFields->valueOf("description"), u"after the audio");

    const Riff_Base& form = *waveForm(*outcome.root);
    EXPECT_EQ(form.containerId(), ChunkCodes::rf64);
    EXPECT_EQ(childCodes(form), "ds64,fmt ,data,bext");
    const Riff_Base& data = *childWithCode(form, ChunkCodes::data);
    EXPECT_EQ(data.payloadSize(), dataBytes);
    // A header with only the low bits is rewritten with 0xFFFFFFFF on the next save.
    EXPECT_EQ(data.modified(), GetParam().lowBitsInHeader);
    EXPECT_EQ(data.resized(), GetParam().lowBitsInHeader);
    // Only the corrected data header makes the whole file need rewriting.
    EXPECT_EQ(outcome.root->modified(), GetParam().lowBitsInHeader);
}

INSTANTIATE_TEST_SUITE_P(DataHeader, Rf64BeyondFourGiB,
                         testing::Values(Rf64DataCase{"AllOnes", false}, Rf64DataCase{"LowBitsOfTheSize", true}),
                         testing::PrintToStringParamName());

// --- The audio digest ---------------------------------------------------------------

struct DigestCase
{
    const char* name;
    Bytes audio;
    const char16_t* digest; // RFC 1321 test values
};

// "1234567890" repeated, cut to countBytes.
Bytes digitBytes(std::size_t countBytes)
{
    Bytes bytes;
    while (bytes.size() < countBytes)
    {
        // Byte i is '0' + (i + 1) % 10, so index 0 is '1' and index 9 is '0'.
        bytes.push_back(static_cast<std::uint8_t>('0' + (bytes.size() + 1) % 10));
    }
    return bytes;
}

class AudioDigest : public ChunkTreeTest, public testing::WithParamInterface<DigestCase>
{
};

// The digest is made only with generateDataMd5, and only over the data payload.
TEST_P(AudioDigest, CoversExactlyTheAudioPayload)
{
    const DigestCase& c = GetParam();
    WavFixtureBuilder fixture;
    // A chunk after the audio would change the digest if reading ran past the payload or into its
    // pad byte.
    fixture.fmt(FmtFields::pcm(1, 8000, 8)).data(c.audio).chunk("abcd", bytesOf("after"));
    const ParseOutcome outcome = parseValid(fixture, ParseOptions().with(&ParseOptions::generateDataMd5));
    ASSERT_TRUE(outcome.global().md5GeneratedFields);
    // valueOf gives the digest as upper-case hexadecimal text.
    EXPECT_EQ(outcome.global().md5GeneratedFields->valueOf("md5generated"), c.digest);
    // Making the digest adds no chunk to the tree.
    EXPECT_EQ(childCodes(*waveForm(*outcome.root)), "fmt ,data,abcd");
}

// The fox sentence has an odd length, so its pad byte must be left out of the digest.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, AudioDigest,
    testing::Values(DigestCase{"EmptyPayload", {}, u"D41D8CD98F00B204E9800998ECF8427E"},
                    DigestCase{"OddPayloadWithoutItsPadByte", bytesOf("The quick brown fox jumps over the lazy dog"),
                               u"9E107D9D372BB6826BD81D3542A419D6"},
                    DigestCase{"EightyDigits", digitBytes(80), u"57EDF4A22BE3C955AC49DA2E2107B67A"},
                    // Beyond one 64 KiB block; the digest is Python hashlib's.
                    DigestCase{"DigitsBeyondOneBlock", digitBytes(65540), u"240ECCB39E64C85115FD15C35613E0CB"}),
    testing::PrintToStringParamName());

TEST_F(ChunkTreeTest, WithoutTheOptionNoDigestIsMade)
{
    // Without generateDataMd5 the field stays empty.
    const ParseOutcome outcome = parseValid(pcmFileWith({}));
    EXPECT_FALSE(outcome.global().md5GeneratedFields);
}

// --- Read failures ------------------------------------------------------------------

TEST_F(ChunkTreeTest, FailedReadOfTheFileIsAReadError)
{
    const std::string path = directory.file("read-error.wav");
    pcmFileWith({{"abcd", Bytes(10)}}).write(path);
    FaultyFileSystemCalls calls;
    // Makes the fifth read fail with EIO.
    calls.fail(FaultyFileSystemCalls::Call::read, 5, EIO);
    const ScopedFileSystemCalls scope(calls);
    // The failure comes back as kind "exception_read", not as a format error.
    const ParseOutcome outcome = parseWavFile(path);
    EXPECT_EQ(outcome.errorKind, "exception_read");
    EXPECT_EQ(outcome.errorText, "error during reading");
}

TEST_F(ChunkTreeTest, AudioThatCannotBeReadForItsDigestIsAReadError)
{
    const std::string path = directory.file("digest-error.wav");
    pcmFileWith({}).write(path);
    // This instance fails nothing; it only counts the reads a plain parse makes.
    FaultyFileSystemCalls counting;
    {
        const ScopedFileSystemCalls scope(counting);
        ASSERT_TRUE(parseWavFile(path).ok());
    }
    // The first read beyond those of a plain parse is the audio's.
    FaultyFileSystemCalls failing;
    // If a plain parse makes N reads, read N + 1 is the first one that only the digest makes.
    failing.fail(FaultyFileSystemCalls::Call::read, counting.count(FaultyFileSystemCalls::Call::read) + 1, EIO);
    const ScopedFileSystemCalls scope(failing);
    const ParseOutcome outcome = parseWavFile(path, ParseOptions().with(&ParseOptions::generateDataMd5));
    EXPECT_EQ(outcome.errorKind, "exception_read");
    // A digest cut short by the failure is not kept.
    EXPECT_FALSE(outcome.global().md5GeneratedFields);
}
} // namespace
