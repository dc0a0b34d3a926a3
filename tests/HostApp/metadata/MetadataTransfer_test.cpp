// The metadata transfer from a source file to a processed file written by
// libsndfile, and the loader both sides go through.

#include "BwfFileFixture.h"
#include "Bwf_Load_Request.h"
#include "CommaLocale.h"
#include "FaultyFileSystemCalls.h"
#include "Md5.h"
#include "MetadataTransfer.h"
#include "../SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <sndfile.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
// --- Files ---------------------------------------------------------------------------------

// The broadcast info libsndfile reads from a file, if it finds one.
std::optional<SF_BROADCAST_INFO> broadcastInfoOf(const std::string& path)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        return std::nullopt;
    }
    SF_BROADCAST_INFO broadcast = {};
    const bool found = sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE;
    sf_close(file);
    return found ? std::optional(broadcast) : std::nullopt;
}

// A 48 kHz stereo 32-bit float WAV file written by libsndfile, as the host
// writes its corrected outputs (with fact and PEAK chunks of its own); gives
// the samples libsndfile reads back from it.
std::vector<float> writeFloatOutput(const std::string& path)
{
    writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 4800);
    return readSoundFile(path).samples;
}

// The payload of a chunk as written, found by an independent walk of the form.
Bytes payloadOf(const std::string& path, const WrittenChunk& chunk)
{
    const Bytes bytes = fileBytes(path);
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(chunk.headerOffset + 8);
    return Bytes(start, start + static_cast<std::ptrdiff_t>(chunk.payloadSize));
}

std::vector<WrittenChunk> chunksWithId(const WrittenForm& form, const std::string& id)
{
    std::vector<WrittenChunk> chunks;
    for (const WrittenChunk& chunk : form.chunks)
    {
        if (chunk.id == id)
        {
            chunks.push_back(chunk);
        }
    }
    return chunks;
}

// The MD5 digest of bytes as the handler shows digests: 32 upper-case digits, first byte first.
std::string digestTextOf(const Bytes& bytes)
{
    Md5Context context;
    md5_init(context);
    md5_update(context, bytes.data(), bytes.size());
    std::string text;
    for (const std::uint8_t byte : md5_final(context))
    {
        text += "0123456789ABCDEF"[byte >> 4];
        text += "0123456789ABCDEF"[byte & 0xF];
    }
    return text;
}

const std::string sourceDigest = "0123456789ABCDEF0123456789ABCDEF";
const std::string ixmlText = "<BWFXML>\r\n<PROJECT>Mix</PROJECT>\r\n</BWFXML>";
const std::string axmlText = "<ebuCoreMain>\r\n</ebuCoreMain>";
// One hour and 7 samples at 48 kHz: not a whole millisecond, so only the
// sample count itself carries it over.
constexpr std::uint64_t sourceTimeReference = 172800007;

// A 16-bit source with everything a transfer carries: bext, INFO, iXML,
// aXML, a stored digest, one unknown kind twice with different payloads, and
// fact and PEAK chunks of its own.
WavFixtureBuilder richSource()
{
    BextFields bext;
    bext.description = "Programme mix, final";
    bext.originator = "Mivo test";
    bext.originatorReference = "USABCSERIAL000001120000123456789";
    bext.originationDate = "2024-03-01";
    bext.originationTime = "12:34:56";
    bext.timeReference = sourceTimeReference;
    bext.version = 1;
    bext.codingHistory = "A=PCM,F=48000,W=16,M=stereo,T=source\r\n";
    WavFixtureBuilder fixture;
    fixture.fmt(FmtFields::pcm(2, 48000, 16))
        .chunk("fact", Bytes{100, 0, 0, 0})
        .chunk("PEAK", patternBytes(24, 7))
        .bext(bext)
        .info({{"INAM", "Title"}, {"IART", "Artist"}, {"ICRD", "2024-03-01"}})
        .chunk("iXML", bytesOf(ixmlText))
        .chunk("axml", bytesOf(axmlText))
        .data(patternBytes(400))
        .chunk("abcd", bytesOf("first"))
        .chunk("abcd", bytesOf("second!"))
        .chunk("MD5 ", md5ChunkPayload(sourceDigest));
    return fixture;
}

class MetadataTransfer : public BwfFileTest
{
protected:
    std::string sourcePath() const { return directory.file("source.wav"); }
    std::string outputPath() const { return directory.file("output.wav"); }

    // The output's metadata read by the handler, as after a new open.
    std::string outputField(const std::string& name) const
    {
        Bwf_File file;
        EXPECT_TRUE(file.open(outputPath())) << file.errorLog.text();
        return file.get(name);
    }
};

Bwf_Loudness_Fields measured(float integrated, float range, float truePeak, float momentary, float shortTerm)
{
    Bwf_Loudness_Fields loudness;
    loudness.update = true;
    loudness.integratedLoudness = integrated;
    loudness.loudnessRange = range;
    loudness.maxTruePeak = truePeak;
    loudness.maxMomentaryLoudness = momentary;
    loudness.maxShortTermLoudness = shortTerm;
    return loudness;
}

// --- The transfer ------------------------------------------------------------------------

TEST_F(MetadataTransfer, RichSourceReachesAFloatOutputWithTheMeasuredLoudness)
{
    richSource().write(sourcePath());
    const Bytes sourceBefore = fileBytes(sourcePath());
    const std::vector<float> samples = writeFloatOutput(outputPath());
    const WrittenForm written = readWrittenForm(outputPath());
    ASSERT_EQ(chunksWithId(written, "fact").size(), 1u);
    ASSERT_EQ(chunksWithId(written, "PEAK").size(), 1u);
    const Bytes ownFact = payloadOf(outputPath(), chunksWithId(written, "fact")[0]);
    const Bytes ownPeak = payloadOf(outputPath(), chunksWithId(written, "PEAK")[0]);

    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.02f, -15.3f, -18.25f)));

    Bwf_File output;
    ASSERT_TRUE(output.open(outputPath())) << output.errorLog.text();
    const std::vector<std::pair<const char*, std::string>> expected = {
        {"Description", "Programme mix, final"},
        {"Originator", "Mivo test"},
        {"OriginatorReference", "USABCSERIAL000001120000123456789"},
        {"OriginationDate", "2024-03-01"},
        {"OriginationTime", "12:34:56"},
        {"TimeReference", std::to_string(sourceTimeReference)},
        {"BextVersion", "2"},
        {"LoudnessValue", "-23.00"},
        {"LoudnessRange", "7.50"},
        {"MaxTruePeakLevel", "-1.02"},
        {"MaxMomentaryLoudness", "-15.30"},
        {"MaxShortTermLoudness", "-18.25"},
        {"CodingHistory", "A=PCM,F=48000,W=16,M=stereo,T=source\r\n"},
        {"INAM", "Title"},
        {"IART", "Artist"},
        {"ICRD", "2024-03-01"},
        {"iXML", ixmlText},
        {"aXML", axmlText},
    };
    for (const auto& [name, value] : expected)
    {
        EXPECT_EQ(output.get(name), value) << name;
    }

    // An independent reader finds the loudness words and the audio as written.
    const std::optional<SF_BROADCAST_INFO> broadcast = broadcastInfoOf(outputPath());
    ASSERT_TRUE(broadcast.has_value());
    EXPECT_EQ(broadcast->version, 2);
    EXPECT_EQ(broadcast->loudness_value, -2300);
    EXPECT_EQ(broadcast->loudness_range, 750);
    EXPECT_EQ(broadcast->max_true_peak_level, -102);
    EXPECT_EQ(broadcast->max_momentary_loudness, -1530);
    EXPECT_EQ(broadcast->max_shortterm_loudness, -1825);
    EXPECT_EQ(readSoundFile(outputPath()).samples, samples);

    // The output keeps its own fact and PEAK; both unknown chunks follow in order.
    const WrittenForm form = readWrittenForm(outputPath());
    const std::vector<WrittenChunk> facts = chunksWithId(form, "fact");
    const std::vector<WrittenChunk> peaks = chunksWithId(form, "PEAK");
    const std::vector<WrittenChunk> unknown = chunksWithId(form, "abcd");
    ASSERT_EQ(facts.size(), 1u);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(payloadOf(outputPath(), facts[0]), ownFact);
    EXPECT_EQ(payloadOf(outputPath(), peaks[0]), ownPeak);
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(payloadOf(outputPath(), unknown[0]), bytesOf("first"));
    EXPECT_EQ(payloadOf(outputPath(), unknown[1]), bytesOf("second!"));

    // The source's digest describes other audio: the output's describes its own.
    const WrittenChunk data = chunksWithId(form, "data").at(0);
    EXPECT_EQ(output.get("MD5Stored"), digestTextOf(payloadOf(outputPath(), data)));
    EXPECT_NE(output.get("MD5Stored"), sourceDigest);

    EXPECT_EQ(fileBytes(sourcePath()), sourceBefore);
}

// Only the source's unknown chunks differ from the output: nothing in the
// field table changes, and the copied chunks are still written.
TEST_F(MetadataTransfer, CopiedChunksAreWrittenWhenNoFieldChanged)
{
    WavFixtureBuilder().fmt(FmtFields::pcm(2, 48000, 16)).data(patternBytes(400)).chunk("abcd", bytesOf("kept"))
        .write(sourcePath());
    const std::vector<float> samples = writeFloatOutput(outputPath());

    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), Bwf_Loudness_Fields{}));

    const WrittenForm form = readWrittenForm(outputPath());
    const std::vector<WrittenChunk> unknown = chunksWithId(form, "abcd");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(payloadOf(outputPath(), unknown[0]), bytesOf("kept"));
    EXPECT_TRUE(chunksWithId(form, "bext").empty());
    EXPECT_EQ(readSoundFile(outputPath()).samples, samples);
}

TEST_F(MetadataTransfer, StoredDigestIsCopiedOntoTheSameAudio)
{
    // The stored digest is not even that of the audio: it is carried as it is.
    bwfFixture(bextWithDescription("Take")).chunk("MD5 ", md5ChunkPayload(sourceDigest)).write(sourcePath());
    bwfFixture(std::nullopt).write(outputPath());

    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), Bwf_Loudness_Fields{}));

    EXPECT_EQ(outputField("MD5Stored"), sourceDigest);
    EXPECT_EQ(outputField("Description"), "Take");
}

TEST_F(MetadataTransfer, OutputValuesOfTheFieldTableFollowTheSource)
{
    BextFields sourceBext = bextWithDescription("New take");
    bwfFixture(sourceBext, {{"INAM", "Source title"}}).write(sourcePath());
    BextFields outputBext = bextWithDescription("Old take");
    outputBext.originator = "Someone else";
    bwfFixture(outputBext, {{"INAM", "Old title"}, {"ICMT", "Old comment"}}).write(outputPath());

    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), Bwf_Loudness_Fields{}));

    EXPECT_EQ(outputField("Description"), "New take");
    EXPECT_EQ(outputField("Originator"), "");
    EXPECT_EQ(outputField("INAM"), "Source title");
    EXPECT_EQ(outputField("ICMT"), "");
}

// A value the measurement cannot give (not finite, out of range) is written
// as "not measured": never the source's own value, which describes the
// uncorrected audio.
TEST_F(MetadataTransfer, LoudnessThatCannotBeStoredIsWrittenAsNotMeasured)
{
    BextFields sourceBext = bextWithDescription("Take", 2);
    sourceBext.loudnessValue = -1600;
    sourceBext.loudnessRange = 500;
    sourceBext.maxTruePeakLevel = -50;
    sourceBext.maxMomentaryLoudness = -1000;
    sourceBext.maxShortTermLoudness = -1200;
    bwfFixture(sourceBext).write(sourcePath());
    bwfFixture(std::nullopt).write(outputPath());
    const float infinity = std::numeric_limits<float>::infinity();
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), measured(-100.0f, notANumber, -1.0f, infinity, -infinity)));

    EXPECT_EQ(outputField("LoudnessValue"), "");
    EXPECT_EQ(outputField("LoudnessRange"), "");
    EXPECT_EQ(outputField("MaxTruePeakLevel"), "-1.00");
    EXPECT_EQ(outputField("MaxMomentaryLoudness"), "");
    EXPECT_EQ(outputField("MaxShortTermLoudness"), "");
    EXPECT_EQ(outputField("BextVersion"), "2");
    const std::optional<SF_BROADCAST_INFO> broadcast = broadcastInfoOf(outputPath());
    ASSERT_TRUE(broadcast.has_value());
    EXPECT_EQ(broadcast->loudness_value, 0x7FFF);
    EXPECT_EQ(broadcast->loudness_range, 0x7FFF);
    EXPECT_EQ(broadcast->max_true_peak_level, -100);
    EXPECT_EQ(broadcast->max_momentary_loudness, 0x7FFF);
    EXPECT_EQ(broadcast->max_shortterm_loudness, 0x7FFF);
}

TEST_F(MetadataTransfer, LoudnessIsWrittenWithAFullStopInEveryLocale)
{
    bwfFixture(std::nullopt).write(sourcePath());
    bwfFixture(std::nullopt).write(outputPath());
    if (!switchToCommaLocale())
    {
        GTEST_SKIP() << commaLocaleMissingText;
    }
    const bool transferred = transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f));
    std::setlocale(LC_ALL, "C");

    EXPECT_TRUE(transferred);
    EXPECT_EQ(outputField("LoudnessValue"), "-23.00");
    EXPECT_EQ(outputField("LoudnessRange"), "7.50");
    EXPECT_EQ(outputField("MaxShortTermLoudness"), "-21.50");
}

// The bext chunk is written with an even size whatever the length of its
// coding history: libsndfile's RF64 reader does not skip a pad byte, so an
// odd bext there hides the data chunk from it.
struct OutputFormCase
{
    const char* name;
    int format;
};

class OutputForm : public MetadataTransfer, public testing::WithParamInterface<OutputFormCase>
{
};

TEST_P(OutputForm, OddCodingHistoryGivesAnEvenBextThatLibsndfileReads)
{
    BextFields sourceBext = bextWithDescription("Take");
    // Longer than the 256 bytes a new chunk leaves for it, and odd.
    for (int line = 0; sourceBext.codingHistory.size() < 300; ++line)
    {
        sourceBext.codingHistory += "A=PCM,F=48000,W=16,M=stereo,T=take" + std::to_string(line) + "\r\n";
    }
    sourceBext.codingHistory += sourceBext.codingHistory.size() % 2 == 0 ? "X" : "";
    bwfFixture(sourceBext).write(sourcePath());
    writeSoundFile(outputPath(), GetParam().format, 2, 48000, 4800);
    const std::vector<float> samples = readSoundFile(outputPath()).samples;

    std::string failure;
    ASSERT_TRUE(transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f), &failure))
        << failure;

    const WrittenForm form = readWrittenForm(outputPath());
    const std::vector<WrittenChunk> bext = chunksWithId(form, "bext");
    ASSERT_EQ(bext.size(), 1u);
    EXPECT_EQ(bext[0].payloadSize % 2, 0u);
    EXPECT_EQ(readSoundFile(outputPath()).samples, samples);
    const std::optional<SF_BROADCAST_INFO> broadcast = broadcastInfoOf(outputPath());
    ASSERT_TRUE(broadcast.has_value());
    EXPECT_EQ(broadcast->loudness_value, -2300);
    EXPECT_EQ(outputField("CodingHistory"), sourceBext.codingHistory);
}

INSTANTIATE_TEST_SUITE_P(BwfTransfer, OutputForm,
                         testing::Values(OutputFormCase{"Riff", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                                         OutputFormCase{"Rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT}),
                         testing::PrintToStringParamName());

// A chunk called INFO that is not a LIST holds no INFO items: the items go
// into a LIST/INFO of their own and read back, with libsndfile too.
struct ImpostorCase
{
    const char* name;
    bool inSource; // the impostor is the source's (and copied), else the output's
    bool container; // a RIFF container of type INFO, else a plain chunk
};

class InfoImpostor : public MetadataTransfer, public testing::WithParamInterface<ImpostorCase>
{
};

TEST_P(InfoImpostor, DoesNotCaptureTheInfoItems)
{
    const ImpostorCase& testCase = GetParam();
    const std::vector<std::pair<std::string, std::string>> info = {
        {"IART", "Artist"}, {"ICOP", "(c) Mivo"}, {"INAM", "Title"}, {"ISFT", "Mixer"}};
    WavFixtureBuilder source = bwfFixture(bextWithDescription("Take"), info);
    WavFixtureBuilder output = bwfFixture(std::nullopt);
    WavFixtureBuilder& withImpostor = testCase.inSource ? source : output;
    if (testCase.container)
    {
        withImpostor.chunk("RIFF", bytesOf("INFOxxxx"));
    }
    else
    {
        withImpostor.chunk("INFO", bytesOf("not a list"));
    }
    source.write(sourcePath());
    output.write(outputPath());

    std::string failure;
    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), Bwf_Loudness_Fields{}, &failure)) << failure;

    for (const auto& [id, text] : info)
    {
        EXPECT_EQ(outputField(id), text) << id;
    }
    if (testCase.container)
    {
        return; // libsndfile refuses any file with a RIFF inside the form
    }
    const SoundFileContent read = readSoundFile(outputPath());
    EXPECT_EQ(read.strings.at(SF_STR_ARTIST), "Artist");
    EXPECT_EQ(read.strings.at(SF_STR_TITLE), "Title");
    EXPECT_EQ(read.strings.at(SF_STR_COPYRIGHT), "(c) Mivo");
}

INSTANTIATE_TEST_SUITE_P(BwfTransfer, InfoImpostor,
                         testing::Values(ImpostorCase{"PlainChunkInTheOutput", false, false},
                                         ImpostorCase{"PlainChunkCopiedFromTheSource", true, false},
                                         ImpostorCase{"RiffContainerInTheOutput", false, true}),
                         testing::PrintToStringParamName());

// PEAK and levl describe the source's samples: neither reaches an output,
// also one without a PEAK of its own.
TEST_F(MetadataTransfer, SamplePeaksOfTheSourceAreNotCopied)
{
    bwfFixture(bextWithDescription("Take"))
        .chunk("PEAK", patternBytes(24, 7))
        .chunk("levl", patternBytes(128, 9))
        .chunk("abcd", bytesOf("kept"))
        .write(sourcePath());
    bwfFixture(std::nullopt).write(outputPath());

    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), Bwf_Loudness_Fields{}));

    const WrittenForm form = readWrittenForm(outputPath());
    EXPECT_TRUE(chunksWithId(form, "PEAK").empty());
    EXPECT_TRUE(chunksWithId(form, "levl").empty());
    EXPECT_EQ(chunksWithId(form, "abcd").size(), 1u);
    EXPECT_EQ(outputField("Description"), "Take");
}

// Windows programs often store their code page: such text is carried over
// and reads as it did in the source.
TEST_F(MetadataTransfer, Windows1252TextReachesTheOutput)
{
    BextFields sourceBext = bextWithDescription("Caf\xE9 \x80 5");
    sourceBext.originator = "M\xFCller";
    bwfFixture(sourceBext, {{"INAM", "D\xE9j\xE0 vu"}}).write(sourcePath());
    bwfFixture(std::nullopt).write(outputPath());

    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), Bwf_Loudness_Fields{}));

    EXPECT_EQ(outputField("Description"), "Caf\u00E9 \u20AC 5");
    EXPECT_EQ(outputField("Originator"), "M\u00FCller");
    EXPECT_EQ(outputField("INAM"), "D\u00E9j\u00E0 vu");
}

// Text of the source's bext and INFO fields is written into the output in the source's own
// bytes, whether the loudness values are written beside it or not: text read as Windows-1252 (or
// with lone line ends) is not turned into UTF-8, which would change what other programs read
// and, in a field it fills, no longer fit. Each case puts one field's bytes into a source that
// also holds an Originator and an INFO title, so that the output's bext and INFO chunks are
// written.
struct SourceBytesCase
{
    const char* name;
    const char* field;    // a bext text field or an INFO item
    std::string bytes;    // the source's bytes of the field, which the output must hold
    std::string shown;    // the value as the handler shows it
    std::string ownBytes; // the output's own bytes of the field before the transfer, if any
};

// The payload offsets and widths of the bext text fields the cases use; the coding history runs
// to the end of the chunk.
struct BextTextPlace
{
    const char* field;
    std::size_t offset;
    std::size_t widthBytes;
};
constexpr BextTextPlace bextTextPlaces[] = {
    {"Description", 0, 256},
    {"OriginatorReference", 288, 32},
    {"CodingHistory", BextOffsets::codingHistory, std::numeric_limits<std::size_t>::max()},
};

void putField(BextFields& bext, std::vector<std::pair<std::string, std::string>>& info, const std::string& field,
              const std::string& bytes)
{
    if (field == "Description")
    {
        bext.description = bytes;
    }
    else if (field == "OriginatorReference")
    {
        bext.originatorReference = bytes;
    }
    else if (field == "CodingHistory")
    {
        bext.codingHistory = bytes;
    }
    else
    {
        info.emplace_back(field, bytes);
    }
}

// The bytes of a field in the file at path up to its first zero, found by an independent walk of
// the form: a bext text field at its offset, an INFO item by its id. Empty when it is missing.
std::string storedBytesOf(const std::string& path, const std::string& field)
{
    const Bytes file = fileBytes(path);
    const WrittenForm form = readWrittenForm(path);
    const auto upToZero = [&file](std::uint64_t start, std::uint64_t end)
    {
        const auto first = file.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(end, file.size()));
        return std::string(first, std::find(first, last, std::uint8_t{0}));
    };
    for (const BextTextPlace& place : bextTextPlaces)
    {
        const WrittenChunk* bext = form.find("bext");
        if (place.field != field || bext == nullptr)
        {
            continue;
        }
        if (bext->payloadSize <= place.offset)
        {
            return {};
        }
        const std::uint64_t start = bext->headerOffset + 8 + place.offset;
        return upToZero(start, start + std::min<std::uint64_t>(bext->payloadSize - place.offset, place.widthBytes));
    }
    const WrittenChunk* list = form.find("LIST/INFO");
    if (list == nullptr)
    {
        return {};
    }
    const std::uint64_t end = list->headerOffset + 8 + list->payloadSize;
    for (std::uint64_t item = list->headerOffset + 12; item + 8 <= end;)
    {
        const std::uint64_t size = file[item + 4] | file[item + 5] << 8 | file[item + 6] << 16 |
                                   std::uint64_t(file[item + 7]) << 24;
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(item),
                        file.begin() + static_cast<std::ptrdiff_t>(item + 4)) == field)
        {
            return upToZero(item + 8, std::min(end, item + 8 + size));
        }
        item += 8 + size + size % 2;
    }
    return {};
}

// 256 bytes of accented text, 308 in UTF-8.
std::string fullWindows1252Description()
{
    std::string text;
    while (text.size() < 255)
    {
        text += "Caf\xE9 ";
    }
    return text + "\xC4";
}

std::string fullDescriptionShown()
{
    std::string text;
    for (int word = 0; word < 51; ++word)
    {
        text += "Caf\u00E9 ";
    }
    return text + "\u00C4";
}

class SourceTextBytes : public MetadataTransfer, public testing::WithParamInterface<std::tuple<SourceBytesCase, bool>>
{
};

TEST_P(SourceTextBytes, ReachTheOutputAsTheyWere)
{
    const auto& [testCase, update] = GetParam();
    BextFields sourceBext = bextWithDescription("Take");
    sourceBext.originator = "Mivo";
    std::vector<std::pair<std::string, std::string>> sourceInfo = {{"INAM", "Title"}};
    putField(sourceBext, sourceInfo, testCase.field, testCase.bytes);
    bwfFixture(sourceBext, sourceInfo).write(sourcePath());
    std::optional<BextFields> outputBext;
    std::vector<std::pair<std::string, std::string>> outputInfo;
    if (!testCase.ownBytes.empty())
    {
        putField(outputBext.emplace(bextWithDescription("")), outputInfo, testCase.field, testCase.ownBytes);
    }
    bwfFixture(outputBext, outputInfo).write(outputPath());
    const Bwf_Loudness_Fields loudness = update ? measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f) : Bwf_Loudness_Fields{};

    std::string failure;
    ASSERT_TRUE(transferMetadata(sourcePath(), outputPath(), loudness, &failure)) << failure;

    EXPECT_EQ(storedBytesOf(outputPath(), testCase.field), testCase.bytes);
    EXPECT_EQ(outputField(testCase.field), testCase.shown);
    EXPECT_EQ(outputField("Originator"), "Mivo");
    EXPECT_EQ(outputField("INAM"), "Title");
    EXPECT_EQ(outputField("LoudnessValue"), update ? "-23.00" : "");
}

INSTANTIATE_TEST_SUITE_P(
    BwfTransfer, SourceTextBytes,
    testing::Combine(
        testing::Values(
            SourceBytesCase{"DescriptionInWindows1252", "Description", "Caf\xE9 \x96 \xC4rger \x80 ok",
                          "Caf\u00E9 \u2013 \u00C4rger \u20AC ok", ""},
            SourceBytesCase{"OriginatorReferenceInWindows1252", "OriginatorReference", "REF-\xE9\xE8",
                          "REF-\u00E9\u00E8", ""},
            SourceBytesCase{"Windows1252FillingItsField", "Description", fullWindows1252Description(),
                          fullDescriptionShown(), ""},
            SourceBytesCase{"LoneLineEndsFillingItsField", "Description", std::string(250, 'd') + "\nnews\r",
                          std::string(250, 'd') + "\r\nnews\r\n", ""},
            SourceBytesCase{"CodingHistoryInWindows1252", "CodingHistory",
                          "A=PCM,F=48000,W=16,M=stereo,T=Caf\xE9 \x96 M\xFCller\r\n",
                          "A=PCM,F=48000,W=16,M=stereo,T=Caf\u00E9 \u2013 M\u00FCller\r\n", ""},
            SourceBytesCase{"InfoCommentInWindows1252", "ICMT", "Caf\xE9 \x80 ok", "Caf\u00E9 \u20AC ok", ""},
            // The output's own copy of the value in Windows-1252 gives way to the source's UTF-8.
            SourceBytesCase{"Utf8OverTheOutputsWindows1252", "Description", "Caf\xC3\xA9", "Caf\u00E9", "Caf\xE9"}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<SourceBytesCase, bool>>& info)
    {
        const bool update = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + (update ? "WithLoudness" : "WithoutLoudness");
    });

// A value of the source that the rules refuse (a date not written year first) is skipped alone,
// and the rest of the metadata still reaches the output.
TEST_F(MetadataTransfer, RefusedValueIsSkippedAlone)
{
    BextFields sourceBext = bextWithDescription("Take");
    sourceBext.originationDate = "01.03.2024";
    sourceBext.originatorReference = "Caf\xE9";
    bwfFixture(sourceBext, {{"INAM", "Title"}}).write(sourcePath());
    bwfFixture(std::nullopt).write(outputPath());

    std::string failure;
    EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), Bwf_Loudness_Fields{}, &failure)) << failure;

    EXPECT_EQ(outputField("OriginationDate"), "");
    EXPECT_EQ(outputField("OriginatorReference"), "Caf\u00E9");
    EXPECT_EQ(outputField("Description"), "Take");
    EXPECT_EQ(outputField("INAM"), "Title");
}

// A save that fails is no success: the transfer says so, with the reason.
TEST_F(MetadataTransfer, FailedSaveIsReportedWithItsReason)
{
    richSource().write(sourcePath());
    writeFloatOutput(outputPath());
    int writes = 0;
    {
        FaultyFileSystemCalls calls;
        const ScopedFileSystemCalls scope(calls);
        ASSERT_TRUE(transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f)));
        writes = calls.count(FaultyFileSystemCalls::Call::write);
    }
    ASSERT_GT(writes, 0);

    for (int failingWrite = 1; failingWrite <= writes; ++failingWrite)
    {
        writeFloatOutput(outputPath());
        FaultyFileSystemCalls calls;
        calls.fail(FaultyFileSystemCalls::Call::write, failingWrite, ENOSPC);
        const ScopedFileSystemCalls scope(calls);
        std::string failure;
        EXPECT_FALSE(
            transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f), &failure))
            << "write " << failingWrite;
        EXPECT_EQ(failure.rfind("the output's metadata could not be written: ", 0), 0u) << failure;
        EXPECT_GT(failure.size(), std::string("the output's metadata could not be written: ").size());
    }
}

// The free-space check's estimate covers what a transfer really adds.
TEST_F(MetadataTransfer, GrowthEstimateCoversTheTransfer)
{
    const auto grownBy = [this](const WavFixtureBuilder& source)
    {
        source.write(sourcePath());
        writeFloatOutput(outputPath());
        const auto before = std::filesystem::file_size(outputPath());
        EXPECT_TRUE(transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f)));
        return std::filesystem::file_size(outputPath()) - before;
    };
    WavFixtureBuilder latin = bwfFixture(bextWithDescription("Caf\xE9"), {{"ICMT", std::string(2000, '\x80')}});
    for (const WavFixtureBuilder& source : {richSource(), latin, bwfFixture(std::nullopt)})
    {
        const std::uint64_t grown = grownBy(source);
        EXPECT_GT(grown, 0u);
        EXPECT_GE(metadataGrowthBytes(sourcePath()), grown);
    }
    EXPECT_EQ(metadataGrowthBytes(directory.file("missing.wav")), 0u);
}

// --- Files the transfer handles and does not handle ------------------------------------

// The content decides, whatever either name ends with: a Broadcast Wave file is often named
// ".bwf" or ".wave", or has no extension at all.
struct NameCase
{
    const char* name;
    const char* sourceName;
    const char* outputName;
};

class TransferredNames : public MetadataTransfer, public testing::WithParamInterface<NameCase>
{
};

TEST_P(TransferredNames, EveryWaveFileIsHandledWhateverItsName)
{
    const NameCase& testCase = GetParam();
    const std::string source = directory.file(testCase.sourceName);
    const std::string output = directory.file(testCase.outputName);
    bwfFixture(bextWithDescription("Take")).write(source);
    bwfFixture(std::nullopt).write(output);

    std::string failure;
    EXPECT_TRUE(transferMetadata(source, output, Bwf_Loudness_Fields{}, &failure)) << failure;

    Bwf_Load_Request written;
    ASSERT_TRUE(loadChunkFile(output, written));
    EXPECT_EQ(written.file->get("Description"), "Take");
}

INSTANTIATE_TEST_SUITE_P(BwfTransfer, TransferredNames,
                         testing::Values(NameCase{"LowerCaseWav", "source.wav", "output.wav"},
                                         NameCase{"UpperCaseWav", "source.WAV", "output.WAV"},
                                         NameCase{"MixedCaseWav", "source.Wav", "output.wAv"},
                                         NameCase{"Bwf", "Reel.bwf", "output.bwf"},
                                         NameCase{"UpperCaseBwf", "REEL.BWF", "OUTPUT.BWF"},
                                         NameCase{"Wave", "Reel.wave", "output.wave"},
                                         NameCase{"NoExtension", "Reel", "output"},
                                         NameCase{"OutputAif", "source.wav", "output.aif"},
                                         NameCase{"SourceAif", "source.aif", "output.wav"}),
                         testing::PrintToStringParamName());

enum class SourceFault
{
    missing,
    notAWaveFile,
    notRiff,
    notWave,
    readError,
};

struct SourceFaultCase
{
    const char* name;
    SourceFault fault;
    // What the failure says after "the source's metadata could not be read: ".
    const char* cause;
};

class SourceThatDoesNotLoad : public MetadataTransfer, public testing::WithParamInterface<SourceFaultCase>
{
};

// The reads that loading the rich source takes in a transfer: its headers,
// its chunks and, for the digest, its audio.
int readsOfTheSource(const std::string& source, const std::string& missingOutput)
{
    FaultyFileSystemCalls calls;
    const ScopedFileSystemCalls scope(calls);
    transferMetadata(source, missingOutput, Bwf_Loudness_Fields{});
    return calls.count(FaultyFileSystemCalls::Call::read);
}

TEST_P(SourceThatDoesNotLoad, LeavesTheOutputUntouched)
{
    const SourceFault fault = GetParam().fault;
    if (fault == SourceFault::notRiff)
    {
        writeBytesTo(sourcePath(), bytesOf(std::string(4096, 'x')));
    }
    else if (fault == SourceFault::notWave)
    {
        richSource().formType("AVI ").write(sourcePath());
    }
    else if (fault != SourceFault::missing)
    {
        richSource().formId(fault == SourceFault::notAWaveFile ? "RIFX" : "RIFF").write(sourcePath());
    }
    // The source loads first, so its reads come first: each of them fails in turn.
    const int failingReads = fault == SourceFault::readError ? readsOfTheSource(sourcePath(), outputPath()) : 1;
    ASSERT_GT(failingReads, 0);
    bwfFixture(bextWithDescription("Output")).write(outputPath());
    const Bytes before = fileBytes(outputPath());

    for (int failingRead = 1; failingRead <= failingReads; ++failingRead)
    {
        FaultyFileSystemCalls calls;
        if (fault == SourceFault::readError)
        {
            calls.fail(FaultyFileSystemCalls::Call::read, failingRead, EIO);
        }
        const ScopedFileSystemCalls scope(calls);
        std::string failure;
        EXPECT_FALSE(
            transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f), &failure))
            << "read " << failingRead;
        EXPECT_EQ(failure, std::string("the source's metadata could not be read: ") + GetParam().cause)
            << "read " << failingRead;

        EXPECT_EQ(fileBytes(outputPath()), before) << "read " << failingRead;
    }
}

INSTANTIATE_TEST_SUITE_P(BwfTransfer, SourceThatDoesNotLoad,
                         testing::Values(SourceFaultCase{"Missing", SourceFault::missing, "No such file or directory"},
                                         SourceFaultCase{"NotAWaveFile", SourceFault::notAWaveFile,
                                                         "invalid Wave: no RIFF/RF64 header"},
                                         SourceFaultCase{"NotRiff", SourceFault::notRiff,
                                                         "invalid Wave: no RIFF/RF64 header"},
                                         SourceFaultCase{"RiffOfAnotherForm", SourceFault::notWave,
                                                         "invalid Wave: no WAV header"},
                                         SourceFaultCase{"ReadError", SourceFault::readError, "error during reading"}),
                         testing::PrintToStringParamName());

TEST_F(MetadataTransfer, MissingOutputIsNotCreated)
{
    richSource().write(sourcePath());
    EXPECT_FALSE(transferMetadata(sourcePath(), outputPath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f)));
    EXPECT_FALSE(Plain_File::exists(outputPath()));
}

// The loudness of an output must never land in the file it was measured from.
TEST_F(MetadataTransfer, SourceIsNeverItsOwnOutput)
{
    bwfFixture(bextWithDescription("Take")).write(sourcePath());
    const std::string otherName = directory.file("link.wav");
    ASSERT_EQ(::link(sourcePath().c_str(), otherName.c_str()), 0);
    const Bytes before = fileBytes(sourcePath());

    EXPECT_FALSE(transferMetadata(sourcePath(), sourcePath(), measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f)));
    EXPECT_FALSE(transferMetadata(sourcePath(), otherName, measured(-23.0f, 7.5f, -1.0f, -20.0f, -21.5f)));

    EXPECT_EQ(fileBytes(sourcePath()), before);
}

// --- Loading with a request ---------------------------------------------------------------

struct LoadCase
{
    const char* name;
    // Fills the request; ownXml is the path of an XML file beside the WAV file.
    std::function<void(Bwf_Load_Request&, const std::string& ownXml)> prepare;
    std::vector<std::pair<const char*, std::string>> values; // get after loading
};

class LoadRequest : public BwfFileTest, public testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoadRequest, AppliesItsChangesInMemoryOnly)
{
    BextFields bext = bextWithDescription("Take");
    bext.originator = "Mivo";
    WavFixtureBuilder fixture = bwfFixture(bext, {{"INAM", "Title"}});
    fixture.chunk("iXML", bytesOf("<old/>")).chunk("axml", bytesOf("<old/>"));
    fixture.write(path());
    writeBytesTo(path() + ".XMP.xml", bytesOf("<sidecar/>"));
    writeBytesTo(path() + ".aXML.xml", bytesOf("<sidecar/>"));
    writeBytesTo(directory.file("own.xml"), bytesOf("<own/>"));
    const Bytes before = fileBytes(path());

    Bwf_Load_Request request;
    GetParam().prepare(request, directory.file("own.xml"));
    ASSERT_TRUE(loadChunkFile(path(), request));

    ASSERT_NE(request.file, nullptr);
    for (const auto& [name, value] : GetParam().values)
    {
        EXPECT_EQ(request.file->get(name), value) << name;
    }
    EXPECT_EQ(fileBytes(path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    BwfTransfer, LoadRequest,
    testing::Values(
        LoadCase{"NothingAsked",
                 [](Bwf_Load_Request&, const std::string&) {},
                 {{"Description", "Take"}, {"XMP", ""}, {"iXML", "<old/>"}}},
        LoadCase{"FieldValuesInKeyOrder",
                 [](Bwf_Load_Request& request, const std::string&)
                 {
                     request.fieldValues = {{"Description", "New"}, {"IART", "Artist"}, {"ICMT", "a\nb"}};
                     request.removeCore = true; // not with field values
                 },
                 {{"Description", "New"}, {"Originator", "Mivo"}, {"IART", "Artist"}, {"ICMT", ""}}},
        LoadCase{"CoreRemoved",
                 [](Bwf_Load_Request& request, const std::string&) { request.removeCore = true; },
                 {{"Description", ""}, {"Originator", ""}, {"INAM", ""}, {"iXML", "<old/>"}}},
        LoadCase{"XmlFromItsOwnFileBeforeTheSidecar",
                 [](Bwf_Load_Request& request, const std::string& ownXml)
                 {
                     request.xmpPath = ownXml;
                     request.xmpSidecar = true;
                 },
                 {{"XMP", "<own/>"}}},
        LoadCase{"SidecarBeforeTheRemoval",
                 [](Bwf_Load_Request& request, const std::string&)
                 {
                     request.axmlSidecar = true;
                     request.removeAxml = true;
                 },
                 {{"aXML", "<sidecar/>"}}},
        LoadCase{"MissingSidecarChangesNothing",
                 [](Bwf_Load_Request& request, const std::string&) { request.ixmlSidecar = true; },
                 {{"iXML", "<old/>"}}},
        LoadCase{"XmlRemoved",
                 [](Bwf_Load_Request& request, const std::string&) { request.removeIxml = true; },
                 {{"iXML", ""}, {"aXML", "<old/>"}}},
        LoadCase{"DigestOfTheAudio",
                 [](Bwf_Load_Request& request, const std::string&) { request.generateDataMd5 = true; },
                 {{"MD5Generated", digestTextOf(patternBytes(400))}}}),
    testing::PrintToStringParamName());

TEST_F(BwfFileTest, LoadingAgainReplacesTheHandler)
{
    bwfFixture(bextWithDescription("Take")).write(path());
    Bwf_Load_Request request;
    ASSERT_TRUE(loadChunkFile(path(), request));
    ASSERT_TRUE(request.file->set("Description", "Changed", {}));

    ASSERT_TRUE(loadChunkFile(path(), request));
    EXPECT_EQ(request.file->get("Description"), "Take");
    EXPECT_FALSE(request.file->isModified());

    EXPECT_FALSE(loadChunkFile(directory.file("missing.wav"), request));
    EXPECT_EQ(request.file->get("Description"), "Take"); // nothing was made for a missing file
}
} // namespace
