// Which audio files are taken, with the reasons given for the others, and the format texts.
#include "AudioFileCheck.h"

#include "SoundFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// What happens to a written file before it is checked.
enum class Damage
{
    // Any value but None makes the row expect the verdict's truncated flag to be set, since the
    // test compares it with damage != None.
    None,
    CutShort,          // its last 1000 bytes are gone
    PlaceholderSizes,  // RIFF and data sizes 0, as a writer leaves them until it has finished
};

// One row of the table: the file to write, how it is damaged afterwards, and what checkAudioFile
// and examineAudioFile must both say about it.
struct CheckCase
{
    std::string name;
    // A positive value goes to writeSoundFile as libsndfile container and encoding flags; -1
    // matches no branch of the test, so nothing is written at the path.
    int format;  // 0: a text file instead of audio; -1: no file at all; -2: an empty file;
                 // -3: MPEG Layer III in a WAV
    int channels;
    int rate;
    std::string reason;       // "" when accepted
    std::string explanation;  // the user's line
    // Defaults to None so that undamaged rows can leave it out of their braces.
    Damage damage = Damage::None;
};

// gtest finds this overload by argument-dependent lookup and prints a failing parameter as its
// name instead of its raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each test gets its own TempFolder, so the fixed name "input" never meets a file left by another
// row.
class AudioFileCheck : public testing::TestWithParam<CheckCase>
{
protected:
    TempFolder folder;
};

TEST_P(AudioFileCheck, AcceptsOrGivesTheReason)
{
    const CheckCase& c = GetParam();
    // The name has no extension, so every accepted row is recognised by its content alone.
    const std::string path = folder / "input";
    // Only the file the row asks for is written; for format -1 no branch runs, and the missing
    // file gives the "System error" row.
    if (c.format == 0)
        writeBytes(path, "RIFF is what this text is not about.\n");
    else if (c.format == -2)
        writeBytes(path, "");
    else if (c.format == -3)
        writeMp3InWav(path, c.channels, c.rate, 4800);
    else if (c.format > 0)
        writeSoundFile(path, c.format, c.channels, c.rate, 4800);
    // The damage comes after writing: a 4800-frame stereo 16-bit WAV holds 4800 × 2 × 2 = 19200
    // audio bytes, and cutting the last 1000 leaves the 18200 that the CutShort rows expect.
    if (c.damage == Damage::CutShort)
        cutFileTo(path, static_cast<std::int64_t>(fileBytes(path)->size()) - 1000);
    else if (c.damage == Damage::PlaceholderSizes)
        setWavSizeFields(path, 0, 0);

    // The seed matches no row, so the test shows that checkAudioFile always overwrites the reason,
    // with "" when it accepts.
    std::string reason = "left over";
    // The boolean and the reason must agree: a file is accepted exactly when the row's reason is
    // empty.
    EXPECT_EQ(checkAudioFile(path, &reason), c.reason.empty());
    EXPECT_EQ(reason, c.reason);
    // A null reason pointer must still give the same verdict.
    EXPECT_EQ(checkAudioFile(path, nullptr), c.reason.empty());
    // examineAudioFile gives the same reason text as checkAudioFile, together with the user's
    // explanation and the truncation flag.
    const AudioFileVerdict verdict = examineAudioFile(path);
    EXPECT_EQ(verdict.reason, c.reason);
    EXPECT_EQ(verdict.explanation, c.explanation);
    // Placeholder sizes count as truncation too, even though no bytes are missing.
    EXPECT_EQ(verdict.truncated, c.damage != Damage::None);
}

// A WAV container with 16-bit PCM, the base for rows that vary only the channels, the rate or the
// damage.
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Rows with several faults show which one is reported first: the format before the rate and
// channels (Rf64WithRateAndChannelsRefusedToo), and the rate before the channels
// (Rate8kWithSevenChannels).
INSTANTIATE_TEST_SUITE_P(
    Files, AudioFileCheck,
    testing::Values(
        CheckCase{"WavexStereo48k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 48000, "", ""},
        CheckCase{"WavMono44k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100, "", ""},
        CheckCase{"AiffSurround96k", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 6, 96000, "", ""},
        CheckCase{"W64FloatStereo48k", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 2, 48000, "", ""},
        CheckCase{"Rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 48000,
                  "Unsupported Format: RF64 (RIFF 64); Signed 16 bit PCM; ",
                  "RF64 (RIFF 64) is not supported (WAV, W64, AIFF)"},
        CheckCase{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000,
                  "Unsupported Format: FLAC (Free Lossless Audio Codec); Signed 24 bit PCM; ",
                  "FLAC (Free Lossless Audio Codec) is not supported (WAV, W64, AIFF)"},
        CheckCase{"Rf64WithRateAndChannelsRefusedToo", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 5, 32000,
                  "Unsupported Format: RF64 (RIFF 64); 32 bit float; ",
                  "RF64 (RIFF 64) is not supported (WAV, W64, AIFF)"},
        CheckCase{"FiveChannels", kWav16, 5, 48000, "Unsupported Channels Number: 5",
                  "5 channels: only mono, stereo and 5.1"},
        CheckCase{"SevenChannels", kWav16, 7, 48000, "Unsupported Channels Number: 7",
                  "7 channels: only mono, stereo and 5.1"},
        CheckCase{"Rate32k", kWav16, 2, 32000, "Unsupported Sample Rate: 32000 Hz",
                  "Sample rate 32000 Hz is not supported (44100, 48000, 96000)"},
        CheckCase{"Rate8kWithSevenChannels", kWav16, 7, 8000, "Unsupported Sample Rate: 8000 Hz",
                  "Sample rate 8000 Hz is not supported (44100, 48000, 96000)"},
        // Encodings: those a job carries through with the source's length, and those it cannot
        // (block-coded ones pad their last block; MPEG Layer III cannot be written in a WAV).
        CheckCase{"WavUnsigned8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 48000, "", ""},
        CheckCase{"Wav16", kWav16, 1, 48000, "", ""},
        CheckCase{"Wav32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 44100, "", ""},
        CheckCase{"WavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6, 48000, "", ""},
        CheckCase{"WavDouble", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 96000, "", ""},
        CheckCase{"WavALaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 2, 48000, "", ""},
        CheckCase{"WavMuLaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 44100, "", ""},
        CheckCase{"AiffFloat", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 48000, "", ""},
        CheckCase{"WavImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 48000,
                  "Unsupported Format: WAV (Microsoft); IMA ADPCM; ", "IMA ADPCM encoding is not supported"},
        CheckCase{"WavMsAdpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 44100,
                  "Unsupported Format: WAV (Microsoft); Microsoft ADPCM; ",
                  "Microsoft ADPCM encoding is not supported"},
        CheckCase{"WavGsm610", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 48000,
                  "Unsupported Format: WAV (Microsoft); GSM 6.10; ", "GSM 6.10 encoding is not supported"},
        CheckCase{"WavMp3", -3, 2, 48000, "Unsupported Format: WAV (Microsoft); MPEG Layer III; ",
                  "MPEG Layer III encoding is not supported"},
        CheckCase{"TextFile", 0, 0, 0, "LIBSND: Format not recognised.", "not an audio file"},
        CheckCase{"EmptyFile", -2, 0, 0, "LIBSND: Format not recognised.", "the file is empty"},
        CheckCase{"MissingFile", -1, 0, 0, "LIBSND: System error.",
                  "the file cannot be read: No such file or directory"},
        CheckCase{"WavCutShort", kWav16, 2, 48000, "Truncated File",
                  "the file is truncated: it holds 18200 of the 19200 audio bytes its header declares",
                  Damage::CutShort},
        CheckCase{"WavexCutShort", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 48000, "Truncated File",
                  "the file is truncated: it holds 18200 of the 19200 audio bytes its header declares",
                  Damage::CutShort},
        CheckCase{"WavWithPlaceholderSizes", kWav16, 2, 48000, "Truncated File",
                  "the file is truncated: its header has not been finished by the program writing it",
                  Damage::PlaceholderSizes}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// format is a libsndfile flag word; formatDescription names its container part and its encoding
// part separately.
struct DescriptionCase
{
    std::string name;
    int format;
    std::string description;
};

void PrintTo(const DescriptionCase& c, std::ostream* out)
{
    *out << c.name;
}

class FormatDescription : public testing::TestWithParam<DescriptionCase>
{
};

// Each known part adds its name followed by "; ", container first, so a word with only one part
// gets one entry; the unknown value in the last row gives an empty string.
TEST_P(FormatDescription, NamesContainerThenEncoding)
{
    EXPECT_EQ(formatDescription(GetParam().format), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatDescription,
    testing::Values(DescriptionCase{"Wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "WAV (Microsoft); Signed 24 bit PCM; "},
                    DescriptionCase{"W64Float", SF_FORMAT_W64 | SF_FORMAT_FLOAT,
                                    "W64 (SoundFoundry WAVE 64); 32 bit float; "},
                    DescriptionCase{"ContainerOnly", SF_FORMAT_AIFF, "AIFF (Apple/SGI); "},
                    DescriptionCase{"EncodingOnly", SF_FORMAT_PCM_16, "Signed 16 bit PCM; "},
                    DescriptionCase{"Unknown", 0x7FF00000, ""}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return info.param.name; });

} // namespace
