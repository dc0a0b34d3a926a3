/*
 * Tests reading and rewriting WAVE metadata chunks with the ChunkTreeTest fixture. Each test
 * builds a file with WavFixtureBuilder or pcmFileWith and parses it. It then reads or edits the
 * field records reached through outcome.global() and runs modifyPath to rebuild one chunk. The
 * rebuilt payload is compared byte for byte with one made by the builder's payload helpers. Most
 * write tests parse the written payload again to check that it gives back the same fields. The
 * groups cover fmt, bext reading and writing, INFO, the XML chunks, MD5 and ds64.
 */
#include "ChunkTreeFixture.h"
#include "Riff_WAVE_bext.h"
#include "Riff_WAVE_ds64.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace
{
using Fields = std::map<std::string, std::u16string>;

class WaveChunkFormats : public ChunkTreeTest
{
protected:
    // Parses a PCM file holding one chunk with this payload.
    ParseOutcome fileWithChunk(const char* id, const Bytes& payload)
    {
        // The file holds only this chunk; parseValid is the fixture's parse for files expected to
        // succeed.
        return parseValid(pcmFileWith({{id, payload}}));
    }

    // Runs the modify path of chunk code (and item) and returns the chunk, or
    // null when it is gone.
    static const Riff_Base* modifyChunk(ParseOutcome& outcome, ChunkCode code, ChunkCode item = 0)
    {
        // modifyPath rebuilds the chunk under the WAVE form from the parsed records. The lookup
        // afterwards returns null when that rebuild dropped the chunk.
        outcome.root->modifyPath(ChunkCodes::wave, code, item);
        return childWithCode(*waveForm(*outcome.root), code);
    }

    // The bext fields that a file gives whose bext chunk has this payload.
    Fields bextFieldsOf(const Bytes& payload)
    {
        const ParseOutcome outcome = fileWithChunk("bext", payload);
        // A failed parse gives an empty map, so it shows up as a mismatch with the expected
        // fields.
        return outcome.ok() ? outcome.global().bextFields->values() : Fields{};
    }

    // The payload of the bext chunk made from fields on a file that had the
    // chunk of payload existing (none when empty).
    Bytes bextPayloadFrom(const Fields& fields, const Bytes& existing = {})
    {
        // With no existing payload the file has no bext, so the record is created by emplace.
        // Otherwise the parsed record is edited in place, and keys absent from fields keep their
        // read values.
        ParseOutcome outcome = existing.empty() ? parseValid(pcmFileWith({})) : fileWithChunk("bext", existing);
        Chunk_Fields& record =
            outcome.global().bextFields ? *outcome.global().bextFields : outcome.global().bextFields.emplace();
        for (const auto& [key, value] : fields)
        {
            record[key] = value;
        }
        const Riff_Base* bext = modifyChunk(outcome, ChunkCodes::bext);
        // An empty result means the modify step removed the chunk.
        return bext != nullptr ? bext->payload() : Bytes{};
    }
};

// Little-endian signed 16-bit word; at() throws if the payload ends before offset + 1.
std::int16_t int16At(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

std::uint64_t uint64At(const Bytes& bytes, std::size_t offset)
{
    std::uint64_t value = 0;
    // Walks the eight bytes from the last to the first, so the byte at offset ends up lowest. For
    // example, 9A 78 56 34 12 00 00 00 gives 0x123456789A.
    for (std::size_t index = 8; index-- > 0;)
    {
        value = value << 8 | bytes.at(offset + index);
    }
    return value;
}

// Copies countBytes bytes from offset; the caller keeps offset + countBytes within the size.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t countBytes)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + countBytes));
}

// --- fmt ----------------------------------------------------------------------------

struct FmtCase
{
    const char* name;
    FmtFields fields;
    bool accepted;
};

class FmtCheck : public WaveChunkFormats, public testing::WithParamInterface<FmtCase>
{
};

// Only PCM is checked for a consistent byte rate. In the table, 176400 does not match 2 channels
// at 48000 Hz and 16 bits (192000), so that case is refused. Float, extensible, and PCM with zero
// bits per sample are accepted with an inconsistent rate.
TEST_P(FmtCheck, RefusesPcmWhoseByteRateDoesNotMatch)
{
    const FmtCase& c = GetParam();
    // The 8-byte data chunk gives the file the data it needs to parse.
    const ParseOutcome outcome = parse(WavFixtureBuilder().fmt(c.fields).data(Bytes(8)));
    if (c.accepted)
    {
        ASSERT_TRUE(outcome.ok()) << outcome.errorText;
        const FmtValues& values = *outcome.global().fmtValues;
        EXPECT_EQ(values.formatTag, c.fields.formatTag);
        EXPECT_EQ(values.channels, c.fields.channels);
        EXPECT_EQ(values.sampleRate, c.fields.sampleRate);
        EXPECT_EQ(values.byteRate, c.fields.byteRate);
        EXPECT_EQ(values.blockAlign, c.fields.blockAlign);
        EXPECT_EQ(values.bitsPerSample, c.fields.bitsPerSample);
    }
    else
    {
        EXPECT_EQ(outcome.errorText, "invalid Wave: fmt_");
    }
}

FmtFields withByteRate(FmtFields fields, std::uint32_t byteRate)
{
    fields.byteRate = byteRate;
    return fields;
}

FmtFields withFormatTag(FmtFields fields, std::uint16_t formatTag)
{
    fields.formatTag = formatTag;
    return fields;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FmtCheck,
    testing::Values(FmtCase{"ConsistentPcm", FmtFields::pcm(6, 96000, 24), true},
                    FmtCase{"PcmByteRateOfAnotherRate", withByteRate(FmtFields::pcm(2, 48000, 16), 176400), false},
                    FmtCase{"FloatWithTheSameNumbers",
                            withFormatTag(withByteRate(FmtFields::pcm(2, 48000, 32), 176400), 3), true},
                    FmtCase{"ExtensibleWithTheSameNumbers",
                            withFormatTag(withByteRate(FmtFields::pcm(2, 48000, 16), 1), 0xFFFE), true},
                    FmtCase{"PcmWithoutBitsPerSample",
                            []
                            {
                                // Zero bits per sample is the case where the PCM byte rate is not
                                // checked, so any rate passes.
                                FmtFields fields = withByteRate(FmtFields::pcm(2, 48000, 16), 1);
                                fields.bitsPerSample = 0;
                                return fields;
                            }(),
                            true}),
    testing::PrintToStringParamName());

TEST_F(WaveChunkFormats, ShortFmtReadsMissingFieldsAsZero)
{
    // Keeping 12 bytes leaves the format tag, channels, sample rate and byte rate (2 + 2 + 4 + 4
    // bytes), and the remaining two fields read as 0.
    const ParseOutcome outcome = parseValid(
        WavFixtureBuilder().chunk("fmt ", slice(fmtPayload(FmtFields::pcm(2, 44100, 16)), 0, 12)).data(Bytes(8)));
    const FmtValues& values = *outcome.global().fmtValues;
    EXPECT_EQ(values.sampleRate, 44100u);
    EXPECT_EQ(values.byteRate, 176400u);
    EXPECT_EQ(values.blockAlign, 0u);
    EXPECT_EQ(values.bitsPerSample, 0u);
}

// --- bext, reading -------------------------------------------------------------------

TEST_F(WaveChunkFormats, BextTextsTimeReferenceAndVersionAreRead)
{
    BextFields bext;
    bext.description = "Take 1";
    bext.originator = std::string(32, 'O'); // a full field has no terminating zero
    bext.originatorReference = "REF-1";
    bext.originationDate = "2024-03-01";
    bext.originationTime = "12:34:56";
    bext.timeReference = 172800000;
    bext.version = 1;
    // The time reference reads as a decimal sample count. A version 1 chunk reports an empty umid,
    // and none of the loudness keys appear.
    EXPECT_EQ(bextFieldsOf(bextPayload(bext)), (Fields{{"description", u"Take 1"},
                                                       {"originator", std::u16string(32, u'O')},
                                                       {"originatorreference", u"REF-1"},
                                                       {"originationdate", u"2024-03-01"},
                                                       {"originationtime", u"12:34:56"},
                                                       {"timereference", u"172800000"},
                                                       {"bextversion", u"1"},
                                                       {"umid", u""}}));
}

TEST_F(WaveChunkFormats, BextOfVersion0IgnoresItsUmidAndLoudnessBytes)
{
    BextFields bext;
    bext.umid = patternBytes(64);
    bext.loudnessValue = -2300;
    bext.loudnessRange = 700;
    bext.maxShortTermLoudness = -1500;
    // A version 0 chunk reports neither its umid bytes nor its loudness words, whatever they hold.
    EXPECT_EQ(bextFieldsOf(bextPayload(bext)), (Fields{{"bextversion", u"0"}, {"umid", u""}}));
}

TEST_F(WaveChunkFormats, BextOfVersion2ReadsNonZeroLoudnessWithTwoDecimals)
{
    BextFields bext;
    bext.version = 2;
    bext.loudnessValue = -2300;
    bext.loudnessRange = 0;
    bext.maxTruePeakLevel = -102;
    bext.maxMomentaryLoudness = 1;
    bext.maxShortTermLoudness = -32768;
    // Loudness words are hundredths printed with two decimals, and a zero word (loudnessRange
    // here) is left out. The most negative word, -32768, is still shown, as -327.68.
    EXPECT_EQ(bextFieldsOf(bextPayload(bext)), (Fields{{"bextversion", u"2"},
                                                       {"umid", u""},
                                                       {"loudnessvalue", u"-23.00"},
                                                       {"maxtruepeaklevel", u"-1.02"},
                                                       {"maxmomentaryloudness", u"0.01"},
                                                       {"maxshorttermloudness", u"-327.68"}}));
}

// Upper-case hexadecimal digits of the first countBytes bytes.
std::u16string hexOf(const Bytes& bytes, std::size_t countBytes)
{
    // Two digits per byte, high nibble first, so 0xAB gives "AB".
    std::u16string digits;
    for (std::size_t index = 0; index < countBytes; ++index)
    {
        digits += u"0123456789ABCDEF"[bytes[index] >> 4];
        digits += u"0123456789ABCDEF"[bytes[index] & 0xF];
    }
    return digits;
}

Bytes umidBytes(std::initializer_list<std::pair<std::size_t, std::uint8_t>> set)
{
    // 64 zero bytes with only the listed indices set.
    Bytes bytes(64, 0);
    for (const auto& [index, value] : set)
    {
        bytes[index] = value;
    }
    return bytes;
}

struct UmidReadCase
{
    const char* name;
    Bytes umid;
    std::size_t digitCount; // of "umid": 0, 64 or 128
};

class BextUmidReading : public WaveChunkFormats, public testing::WithParamInterface<UmidReadCase>
{
};

TEST_P(BextUmidReading, GivesAsManyDigitsAsTheNonZeroHalvesNeed)
{
    BextFields bext;
    bext.version = 1;
    bext.umid = GetParam().umid;
    // countBytes is half the digit count. A nonzero byte in the second 32 bytes gives all 128
    // digits, even when the first half is zero.
    EXPECT_EQ(bextFieldsOf(bextPayload(bext)).at("umid"), hexOf(GetParam().umid, GetParam().digitCount / 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, BextUmidReading,
                         testing::Values(UmidReadCase{"AllZero", Bytes(64, 0), 0},
                                         UmidReadCase{"BasicUmid", umidBytes({{0, 0x06}, {31, 0xAB}}), 64},
                                         UmidReadCase{"ExtendedUmid", umidBytes({{0, 0x06}, {63, 0x01}}), 128},
                                         UmidReadCase{"OnlyTheSecondHalf", umidBytes({{32, 0xFF}}), 128}),
                         testing::PrintToStringParamName());

struct HistoryCase
{
    const char* name;
    std::string bytes;
    std::u16string expected;
};

class BextCodingHistoryReading : public WaveChunkFormats, public testing::WithParamInterface<HistoryCase>
{
};

TEST_P(BextCodingHistoryReading, EndsEveryLineWithCrLf)
{
    BextFields bext;
    bext.codingHistory = GetParam().bytes;
    const Fields fields = bextFieldsOf(bextPayload(bext));
    const auto history = fields.find("codinghistory");
    // A missing key is compared as "(none)", so the empty-history case fits the same table.
    EXPECT_EQ(history == fields.end() ? u"(none)" : history->second, GetParam().expected);
}

// Lone CR and lone LF each become CRLF, and LF followed by CR counts as two line ends. The text
// stops at the first zero byte. Bytes that are not valid UTF-8 are read as Windows-1252, where
// 0x80 is the euro sign and 0x96 the en dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, BextCodingHistoryReading,
    testing::Values(HistoryCase{"CrOnly", "A=PCM,F=48000\rA=PCM,F=44100\r", u"A=PCM,F=48000\r\nA=PCM,F=44100\r\n"},
                    HistoryCase{"LfOnly", "A=PCM\nT=x\n", u"A=PCM\r\nT=x\r\n"},
                    HistoryCase{"CrLf", "A=PCM\r\nT=x\r\n", u"A=PCM\r\nT=x\r\n"},
                    HistoryCase{"LfCrIsTwoLines", "A\n\rB", u"A\r\n\r\nB"},
                    HistoryCase{"CutAtTheFirstZero", std::string("A=PCM\r\n\0junk", 12), u"A=PCM\r\n"},
                    HistoryCase{"Utf8", "T=Caf\xC3\xA9", u"T=Caf\u00E9"},
                    HistoryCase{"NotUtf8IsWindows1252", "T=Caf\xE9 \x80 5\x96", u"T=Caf\u00E9 \u20AC 5\u2013"},
                    HistoryCase{"EmptyIsNoHistory", "", u"(none)"}),
    testing::PrintToStringParamName());

TEST_F(WaveChunkFormats, ShortBextReadsTheFieldsItHolds)
{
    BextFields bext;
    bext.description = "Short";
    bext.originator = "Me";
    bext.originatorReference = "cut by the end";
    // Description (256 bytes) and originator (32) end at 288, and the originator reference would
    // run to 320. A field cut by the end of the payload is dropped, not read partly.
    const Bytes payload = slice(bextPayload(bext), 0, 300); // ends inside the originator reference
    EXPECT_EQ(bextFieldsOf(payload),
              (Fields{{"description", u"Short"}, {"originator", u"Me"}, {"bextversion", u"0"}, {"umid", u""}}));
}

// --- bext, writing --------------------------------------------------------------------

struct LoudnessCase
{
    const char* name;
    std::u16string text;
    std::int16_t hundredths;
};

class LoudnessWord : public testing::TestWithParam<LoudnessCase>
{
};

// Rounding goes to the nearest hundredth, with halves going up: 0.125 becomes 12.5 and then 13,
// while -0.125 becomes -12.5 and then -12. Finite values outside the word saturate at 32767 or
// -32768. NaN, infinity, unreadable text and empty text give 0.
TEST_P(LoudnessWord, IsTheNearestHundredthWithinSixteenBits)
{
    EXPECT_EQ(Riff_WAVE_bext::loudnessHundredths(GetParam().text), GetParam().hundredths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoudnessWord,
    testing::Values(
        LoudnessCase{"MinusTwentyThreePointFortySix", u"-23.46", -2346},
        LoudnessCase{"MinusEighteenPointFortySeven", u"-18.47", -1847}, LoudnessCase{"FivePointFive", u"5.5", 550},
        LoudnessCase{"TwoDecimalsOfTheFormat", u"-23.00", -2300},
        // x100 is -2345.99990845 in float: the nearest integer, not the integer part + 1.
        LoudnessCase{"JustAboveAHundredth", u"-23.459999", -2346}, LoudnessCase{"ExactHalfRoundsUp", u"0.125", 13},
        LoudnessCase{"NegativeExactHalfRoundsUp", u"-0.125", -12}, LoudnessCase{"LargestWord", u"327.67", 32767},
        LoudnessCase{"AboveTheLargestWordSaturates", u"327.68", 32767},
        LoudnessCase{"SmallestWord", u"-327.68", -32768},
        LoudnessCase{"BelowTheSmallestWordSaturates", u"-1e30", -32768}, LoudnessCase{"Huge", u"1e30", 32767},
        LoudnessCase{"NotANumber", u"nan", 0}, LoudnessCase{"Infinity", u"-inf", 0},
        LoudnessCase{"Unreadable", u"abc", 0}, LoudnessCase{"Empty", u"", 0}),
    testing::PrintToStringParamName());

TEST_F(WaveChunkFormats, OneLoudnessValueWithoutBextMakesAVersion2ChunkOf858Bytes)
{
    // With no bext in the file, one loudness value makes a new chunk. It holds the 602 fixed bytes
    // followed by 256 zero bytes, at version 2.
    const Bytes payload = bextPayloadFrom({{"loudnessvalue", u"-23.00"}});
    ASSERT_EQ(payload.size(), 858u);
    EXPECT_EQ(int16At(payload, BextOffsets::version), 2);
    EXPECT_EQ(int16At(payload, BextOffsets::loudnessValue), -2300);
    EXPECT_EQ(payload,
              []
              {
                  BextFields expected;
                  expected.version = 2;
                  expected.loudnessValue = -2300;
                  // The four values nobody set say "not measured".
                  expected.loudnessRange = 0x7FFF;
                  expected.maxTruePeakLevel = 0x7FFF;
                  expected.maxMomentaryLoudness = 0x7FFF;
                  expected.maxShortTermLoudness = 0x7FFF;
                  Bytes bytes = bextPayload(expected);
                  // The resize zero-fills the 256 bytes after the fixed fields.
                  bytes.resize(858);
                  return bytes;
              }());
    // Reading back leaves out the four 0x7FFF words, so only the value that was set returns.
    EXPECT_EQ(bextFieldsOf(payload), (Fields{{"bextversion", u"2"}, {"umid", u""}, {"loudnessvalue", u"-23.00"}}));
}

TEST_F(WaveChunkFormats, EveryFieldIsWrittenWhereTheFormatPutsIt)
{
    const Fields fields = {{"description", u"Take 1\r\nmixed"},
                           {"originator", u"Mivo"},
                           {"originatorreference", u"REF-7"},
                           {"originationdate", u"2024-03-01"},
                           {"originationtime", u"12:34:56"},
                           {"timereference", u"123456789012"},
                           {"bextversion", u"2"},
                           {"umid", u"060A2B340101010101010210130000000000000000000000000000000000ABCD"},
                           {"loudnessvalue", u"-23.00"},
                           {"loudnessrange", u"7.50"},
                           {"maxtruepeaklevel", u"-1.02"},
                           {"maxmomentaryloudness", u"-15.30"},
                           {"maxshorttermloudness", u"-18.25"},
                           {"codinghistory", u"A=PCM,F=48000,W=24,M=stereo\r\n"}};
    const Bytes payload = bextPayloadFrom(fields);

    BextFields expected;
    expected.description = "Take 1\r\nmixed";
    expected.originator = "Mivo";
    expected.originatorReference = "REF-7";
    expected.originationDate = "2024-03-01";
    expected.originationTime = "12:34:56";
    expected.timeReference = 123456789012;
    expected.version = 2;
    // The 64 umid digits become 32 bytes. The resize zero-fills the bytes between the 13 listed
    // ones and the final two.
    expected.umid = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x10, 0x13};
    expected.umid.resize(32);
    expected.umid[30] = 0xAB;
    expected.umid[31] = 0xCD;
    expected.loudnessValue = -2300;
    expected.loudnessRange = 750;
    expected.maxTruePeakLevel = -102;
    expected.maxMomentaryLoudness = -1530;
    expected.maxShortTermLoudness = -1825;
    expected.codingHistory = "A=PCM,F=48000,W=24,M=stereo\r\n";
    Bytes expectedBytes = bextPayload(expected);
    expectedBytes.resize(858);
    EXPECT_EQ(payload, expectedBytes);

    // The round trip returns the identical map, so every field written reads back as given.
    EXPECT_EQ(bextFieldsOf(payload), fields);
}

TEST_F(WaveChunkFormats, UmidOnAVersion0ChunkRaisesItToVersion1)
{
    BextFields bext;
    bext.description = "old";
    // A umid cannot be held at version 0, so the chunk is raised to version 1. An existing chunk
    // without coding history keeps its size.
    const Bytes payload = bextPayloadFrom(
        {{"description", u"old"}, {"bextversion", u"0"}, {"umid", std::u16string(64, u'1')}}, bextPayload(bext));
    EXPECT_EQ(int16At(payload, BextOffsets::version), 1);
    EXPECT_EQ(payload.size(), bextPayload(bext).size()); // no coding history: the size stays
}

struct UmidWriteCase
{
    const char* name;
    std::u16string text;
    Bytes expectedBytes;      // the 64 bytes at offset 348
    std::u16string readsBack; // "umid" of the written chunk
};

class BextUmidWriting : public WaveChunkFormats, public testing::WithParamInterface<UmidWriteCase>
{
};

TEST_P(BextUmidWriting, WritesTheDigitsAsBytes)
{
    const UmidWriteCase& c = GetParam();
    const Bytes payload = bextPayloadFrom({{"bextversion", u"1"}, {"umid", c.text}});
    EXPECT_EQ(slice(payload, BextOffsets::umid, 64), c.expectedBytes);
    EXPECT_EQ(bextFieldsOf(payload).at("umid"), c.readsBack);
}

// 64 bytes whose first countBytes count up from 0x10, with the rest zero.
Bytes countingBytes(std::size_t countBytes)
{
    Bytes bytes(64, 0);
    for (std::size_t index = 0; index < countBytes; ++index)
    {
        bytes[index] = static_cast<std::uint8_t>(0x10 + index);
    }
    return bytes;
}

std::u16string countingDigits(std::size_t countBytes)
{
    // Upper-case digits, matching how the umid reads back.
    return hexOf(countingBytes(countBytes), countBytes);
}

// Lower-case digits are accepted, and a zero second half reads back as 64 digits. Digits past 128
// are dropped. A UUID of 36 characters with hyphens becomes a basic umid: the 13-byte prefix of
// the table, three zero bytes, then the sixteen UUID bytes. An invalid UUID keeps the prefix with
// zeros after it, and empty text gives 64 zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BextUmidWriting,
    testing::Values(UmidWriteCase{"SixtyFourDigitsInLowerCase", Wide_Text::toLower(countingDigits(32)),
                                  countingBytes(32), countingDigits(32)},
                    UmidWriteCase{"HundredTwentyEightDigitsWithAZeroTail",
                                  countingDigits(32) + std::u16string(64, u'0'), countingBytes(32), countingDigits(32)},
                    UmidWriteCase{"HundredTwentyEightDigits", countingDigits(64), countingBytes(64),
                                  countingDigits(64)},
                    UmidWriteCase{"DigitsBeyondTheFieldAreIgnored", countingDigits(64) + u"FFFF", countingBytes(64),
                                  countingDigits(64)},
                    UmidWriteCase{"UuidBecomesABasicUmid", u"01234567-89ab-cdef-0123-456789ABCDEF",
                                  []
                                  {
                                      Bytes bytes = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02,
                                                     0x10, 0x13, 0x00, 0x00, 0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB,
                                                     0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
                                      bytes.resize(64);
                                      return bytes;
                                  }(),
                                  u"060A2B3401010101010102101300000001234567"
                                  u"89ABCDEF0123456789ABCDEF"},
                    UmidWriteCase{"InvalidUuidBecomesAZeroUuid", u"0123-4567",
                                  umidBytes({{0, 0x06},
                                             {1, 0x0A},
                                             {2, 0x2B},
                                             {3, 0x34},
                                             {4, 0x01},
                                             {5, 0x01},
                                             {6, 0x01},
                                             {7, 0x01},
                                             {8, 0x01},
                                             {9, 0x01},
                                             {10, 0x02},
                                             {11, 0x10},
                                             {12, 0x13}}),
                                  u"060A2B34010101010101021013000000"
                                  u"00000000000000000000000000000000"},
                    UmidWriteCase{"Empty", u"", Bytes(64, 0), u""}),
    testing::PrintToStringParamName());

TEST_F(WaveChunkFormats, ShorterCodingHistoryKeepsTheSizeAndReadsBackExactly)
{
    BextFields bext;
    bext.version = 1;
    bext.codingHistory = std::string(300, 'h');
    const Bytes longer = bextPayload(bext);

    // The existing chunk is 602 + 300 bytes. A 7-byte history keeps that size, and the 293 bytes
    // after it are zeroed.
    const Bytes payload = bextPayloadFrom({{"bextversion", u"1"}, {"codinghistory", u"A=PCM\r\n"}}, longer);
    EXPECT_EQ(payload.size(), longer.size());
    EXPECT_EQ(bextFieldsOf(payload).at("codinghistory"), u"A=PCM\r\n");
    EXPECT_EQ(slice(payload, 602 + 7, 300 - 7), Bytes(300 - 7, 0));
}

TEST_F(WaveChunkFormats, LongerCodingHistoryGrowsTheChunkToFitExactly)
{
    const std::u16string history(1000, u'h');
    // A history longer than the existing space makes the chunk 602 bytes plus the history, with no
    // zero byte added after it.
    const Bytes payload = bextPayloadFrom({{"codinghistory", history}});
    EXPECT_EQ(payload.size(), 602u + 1000);
    EXPECT_EQ(bextFieldsOf(payload).at("codinghistory"), history);
}

TEST_F(WaveChunkFormats, TextCutToItsFieldEndsBetweenCharacters)
{
    // 255 ASCII characters and an e with acute accent: 257 bytes for 256.
    const std::u16string description = std::u16string(255, u'a') + u"\u00E9";
    const Bytes payload =
        bextPayloadFrom({{"description", description},
                         {"originator", u"\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC"}});
    // The two-byte é cannot fit after 255 ASCII bytes in the 256-byte field, so it is left out.
    // Byte 255 stays zero and ends the text.
    EXPECT_EQ(payload[255], 0);
    const Fields fields = bextFieldsOf(payload);
    EXPECT_EQ(fields.at("description"), std::u16string(255, u'a'));
    // Eleven euro signs are 33 bytes; ten fit in the 32 of the originator.
    EXPECT_EQ(fields.at("originator"), std::u16string(10, u'\u20AC'));
}

struct ReservedCase
{
    const char* name;
    const char16_t* version;
    bool keepsReservedBytes;
};

class BextReservedBytes : public WaveChunkFormats, public testing::WithParamInterface<ReservedCase>
{
};

// An existing version 3 chunk has patterned reserved bytes. Writing version 2 or lower clears all
// 180 of them, and version 3 keeps them.
TEST_P(BextReservedBytes, AreClearedUpToVersion2AndKeptAbove)
{
    BextFields bext;
    bext.version = 3;
    bext.reserved = patternBytes(180);
    const Bytes payload =
        bextPayloadFrom({{"description", u"x"}, {"bextversion", GetParam().version}}, bextPayload(bext));
    EXPECT_EQ(slice(payload, BextOffsets::reserved, 180),
              GetParam().keepsReservedBytes ? bext.reserved : Bytes(180, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, BextReservedBytes,
                         testing::Values(ReservedCase{"Version2", u"2", false}, ReservedCase{"Version3", u"3", true}),
                         testing::PrintToStringParamName());

TEST_F(WaveChunkFormats, BextWithoutAnyValueIsRemoved)
{
    BextFields bext;
    bext.description = "gone";
    bext.version = 1;
    ParseOutcome outcome = fileWithChunk("bext", bextPayload(bext));
    Chunk_Fields& fields = *outcome.global().bextFields;
    // Emptying every key that was set leaves no value, so the chunk is dropped and only fmt and
    // data remain.
    fields["description"] = u"";
    fields["bextversion"] = u"";
    EXPECT_EQ(modifyChunk(outcome, ChunkCodes::bext), nullptr);
    EXPECT_EQ(childCodes(*waveForm(*outcome.root)), "fmt ,data");
}

TEST_F(WaveChunkFormats, TranslatedTimeReferenceKeepsTheBextButIsNotWritten)
{
    // The translated key is not written, but it still makes a chunk: all 858 bytes are zero,
    // version word included.
    const Bytes payload = bextPayloadFrom({{"timereference (translated)", u"01:00:00.000"}});
    ASSERT_EQ(payload.size(), 858u);
    EXPECT_EQ(payload, Bytes(858, 0));
}

// --- INFO ------------------------------------------------------------------------------

TEST_F(WaveChunkFormats, InfoTextWithNonAsciiCharactersIsWrittenAsUtf8AndReadsBack)
{
    // é takes 2 UTF-8 bytes, the en dash 3 and each of the two CJK characters 3.
    const std::u16string title = u"Caf\u00E9 \u2013 \u6771\u4EAC";
    ParseOutcome outcome = parseValid(pcmFileWith({}));
    outcome.global().infoFields.emplace()["INAM"] = title;
    // The item code selects the INAM entry within the INFO list; its payload is the list's first
    // child.
    const Riff_Base& list = *modifyChunk(outcome, ChunkCodes::info, fourCharacterCode("INAM"));
    const Bytes utf8 = bytesOf("Caf\xC3\xA9 \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC");
    EXPECT_EQ(list.children()[0]->payload(), utf8);

    const ParseOutcome reread = parseValid(WavFixtureBuilder().fmt().list("INFO", {{"INAM", utf8}}).data(Bytes(8)));
    EXPECT_EQ(reread.global().infoFields->valueOf("INAM"), title);
}

TEST_F(WaveChunkFormats, InfoTextEndsAtItsFirstZeroByte)
{
    const ParseOutcome outcome =
        parseValid(WavFixtureBuilder().fmt().list("INFO", {{"ISFT", Bytes{'L', 'i', 'b', 0, 0, 'x'}}}).data(Bytes(8)));
    EXPECT_EQ(outcome.global().infoFields->valueOf("ISFT"), u"Lib");
}

// --- axml, iXML, _PMX ----------------------------------------------------------------------

struct XmlCase
{
    const char* name;
    const char* id;
    ChunkCode code;
    // Pointer to the Chunk_Global member that holds each kind's record, so one test body serves
    // all three chunks.
    std::optional<Chunk_Fields> Chunk_Global::*record;
    const char* key;
};

class XmlChunk : public WaveChunkFormats, public testing::WithParamInterface<XmlCase>
{
};

TEST_P(XmlChunk, HoldsItsWholePayloadAsOneText)
{
    const XmlCase& c = GetParam();
    const ChunkCode code = c.code;
    constexpr char payload[] = "<x>\xC3\xA9</x>\0padding"; // a zero byte ends the text
    // Taking sizeof minus one drops the literal's own terminator but keeps the embedded zero.
    ParseOutcome outcome = fileWithChunk(c.id, bytesOf(std::string_view(payload, sizeof payload - 1)));
    Chunk_Fields& fields = *(outcome.global().*c.record);
    EXPECT_EQ(fields.valueOf(c.key), u"<x>\u00E9</x>");

    fields[c.key] = u"<y>\u00FC</y>";
    const Riff_Base* chunk = modifyChunk(outcome, code);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->payload(), bytesOf("<y>\xC3\xBC</y>"));
    // The new text is shorter than the 17-byte payload read, so the chunk is both modified and
    // resized.
    EXPECT_TRUE(chunk->modified() && chunk->resized());

    fields[c.key] = u"";
    // An empty text removes the chunk.
    EXPECT_EQ(modifyChunk(outcome, code), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, XmlChunk,
                         testing::Values(XmlCase{"Axml", "axml", ChunkCodes::axml, &Chunk_Global::axmlFields, "axml"},
                                         XmlCase{"Ixml", "iXML", ChunkCodes::ixml, &Chunk_Global::ixmlFields, "ixml"},
                                         XmlCase{"Xmp", "_PMX", ChunkCodes::xmp, &Chunk_Global::xmpFields, "xmp"}),
                         testing::PrintToStringParamName());

// --- MD5 ---------------------------------------------------------------------------------

TEST_F(WaveChunkFormats, Md5IsStoredWithItsBytesReversed)
{
    ParseOutcome outcome = parseValid(pcmFileWith({}));
    outcome.global().md5StoredFields.emplace()["md5stored"] = u"00112233445566778899AABBCCDDEEFF";
    const Riff_Base& md5 = *modifyChunk(outcome, ChunkCodes::md5);
    // The 32 digits become 16 bytes, written last byte first.
    EXPECT_EQ(md5.payload(),
              (Bytes{0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00}));
    // Reading reverses the bytes again, which gives the original digit order.
    EXPECT_EQ(fileWithChunk("MD5 ", md5.payload()).global().md5StoredFields->valueOf("md5stored"),
              u"00112233445566778899AABBCCDDEEFF");
}

TEST_F(WaveChunkFormats, Md5PayloadShorterThanADigestReadsAsZero)
{
    // A payload of 15 bytes is too short for a digest and reads as 32 zero digits.
    EXPECT_EQ(fileWithChunk("MD5 ", Bytes(15, 0xFF)).global().md5StoredFields->valueOf("md5stored"),
              u"00000000000000000000000000000000");
}

TEST_F(WaveChunkFormats, Md5TextThatIsNoDigestWritesZeros)
{
    ParseOutcome outcome = parseValid(pcmFileWith({}));
    outcome.global().md5StoredFields.emplace()["md5stored"] = u"0011223344556677889AABBCCDDEEFF";
    // Only 31 digits are given, which is no digest, so 16 zero bytes are written.
    EXPECT_EQ(modifyChunk(outcome, ChunkCodes::md5)->payload(), Bytes(16, 0));
}

TEST_F(WaveChunkFormats, EmptiedMd5IsRemovedOnlyWhenAsked)
{
    // Without replaceStoredMd5, an emptied value keeps the original chunk and leaves the tree
    // unmodified. With the option, the chunk is removed.
    for (const bool replace : {false, true})
    {
        ParseOutcome outcome =
            parseValid(pcmFileWith({{"MD5 ", patternBytes(16)}}),
                       replace ? ParseOptions().with(&ParseOptions::replaceStoredMd5) : ParseOptions());
        (*outcome.global().md5StoredFields)["md5stored"] = u"";
        const Riff_Base* md5 = modifyChunk(outcome, ChunkCodes::md5);
        if (replace)
        {
            EXPECT_EQ(md5, nullptr);
        }
        else
        {
            ASSERT_NE(md5, nullptr);
            EXPECT_EQ(md5->payload(), patternBytes(16));
            EXPECT_FALSE(outcome.root->modified());
        }
    }
}

// --- ds64 ----------------------------------------------------------------------------------

struct SampleCountCase
{
    const char* name;
    std::uint64_t sampleCount;
    std::uint64_t expected;
};

class Ds64Rebuild : public WaveChunkFormats, public testing::WithParamInterface<SampleCountCase>
{
};

// The payload is a 28-byte ds64: three 64-bit sizes and a zero 32-bit count. A sample count of 0
// or all ones is filled from the data size divided by the block alignment. Here 6000000006 / 6,
// for 2 channels of 24 bits, gives 1000000001.
TEST_P(Ds64Rebuild, WritesTwentyEightBytesAndFillsAMissingSampleCount)
{
    Ds64Fields fields;
    fields.sampleCount = 0;
    ParseOutcome outcome = parseValid(WavFixtureBuilder(WavFixtureBuilder::Form::rf64)
                                          .ds64(fields)
                                          .fmt(FmtFields::pcm(2, 48000, 24))
                                          .data(patternBytes(600)));
    Ds64Values& values = *outcome.global().ds64Values;
    // These values are set after the parse, so the rebuild writes them and not what the file held.
    values.riffSize = 0x123456789A;
    values.dataSize = 6000000006;
    values.sampleCount = GetParam().sampleCount;
    const Riff_Base& ds64 = *modifyChunk(outcome, ChunkCodes::ds64);

    ASSERT_EQ(ds64.payload().size(), Riff_WAVE_ds64::payloadBytes);
    EXPECT_EQ(uint64At(ds64.payload(), 0), 0x123456789Au);
    EXPECT_EQ(uint64At(ds64.payload(), 8), 6000000006u);
    EXPECT_EQ(uint64At(ds64.payload(), 16), GetParam().expected);
    EXPECT_EQ(slice(ds64.payload(), 24, 4), Bytes(4, 0));
    EXPECT_TRUE(ds64.modified() && ds64.resized());
}

INSTANTIATE_TEST_SUITE_P(Cases, Ds64Rebuild,
                         testing::Values(SampleCountCase{"Zero", 0, 1000000001},
                                         SampleCountCase{"Unknown", ~0ull, 1000000001},
                                         SampleCountCase{"Known", 42, 42}),
                         testing::PrintToStringParamName());
} // namespace
