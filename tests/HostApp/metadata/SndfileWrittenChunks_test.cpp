// Files written by libsndfile, an independent writer, read field for field.

#include "ChunkTreeFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sndfile.h>
#include <string>
#include <vector>

namespace
{
// Extends ChunkTreeTest, which gives the temporary directory and parseWavFile used below.
class SndfileWrittenChunks : public ChunkTreeTest
{
protected:
    // Writes a 16-bit stereo WAV file of 100 frames with libsndfile, after handing
    // it the broadcast info (when given) and the strings.
    std::string writeWithSndfile(const SF_BROADCAST_INFO* broadcast,
                                 const std::vector<std::pair<int, const char*>>& strings)
    {
        // Every call writes the same path, so each test makes one file.
        const std::string path = directory.file("sndfile.wav");
        SF_INFO info = {};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
        {
            // With a null handle, sf_strerror reports why the last sf_open failed; the path is
            // still returned, so the parse fails visibly.
            ADD_FAILURE() << sf_strerror(nullptr);
            return path;
        }
        if (broadcast != nullptr)
        {
            EXPECT_EQ(
                sf_command(file, SFC_SET_BROADCAST_INFO, const_cast<SF_BROADCAST_INFO*>(broadcast), sizeof *broadcast),
                SF_TRUE);
        }
        for (const auto& [id, text] : strings)
        {
            EXPECT_EQ(sf_set_string(file, id, text), 0) << sf_strerror(file);
        }
        // 200 samples are 100 stereo frames, each sample 1000; at 2 bytes a sample that is the
        // 400-byte data payload checked later.
        std::vector<short> frames(200, 1000);
        EXPECT_EQ(sf_writef_short(file, frames.data(), 100), 100);
        sf_close(file);
        return path;
    }
};

// Reads the coding history back through libsndfile itself, so it can be compared with what the
// parser reports.
std::string codingHistoryReadBySndfile(const std::string& path)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    SF_BROADCAST_INFO broadcast = {};
    const bool read =
        file != nullptr && sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE;
    if (file != nullptr)
    {
        sf_close(file);
    }
    return read
               ? std::string(broadcast.coding_history, strnlen(broadcast.coding_history, broadcast.coding_history_size))
               : "(not read)";
}

// strncpy fills the rest of the fixed-width field with zeros and leaves no terminator when the
// text fills it completely.
void copyText(char* field, std::size_t width, const char* text)
{
    std::strncpy(field, text, width);
}

TEST_F(SndfileWrittenChunks, BroadcastInfoReadsFieldForField)
{
    SF_BROADCAST_INFO broadcast = {};
    copyText(broadcast.description, sizeof broadcast.description, "Programme mix, final");
    copyText(broadcast.originator, sizeof broadcast.originator, "Mivo test");
    copyText(broadcast.originator_reference, sizeof broadcast.originator_reference, "USID-0001");
    copyText(broadcast.origination_date, sizeof broadcast.origination_date, "2024-03-01");
    copyText(broadcast.origination_time, sizeof broadcast.origination_time, "12:34:56");
    // The two 32-bit halves form 0x1_89ABCDEF = 4294967296 + 2309737967 = 6604705263.
    broadcast.time_reference_low = 0x89ABCDEF;
    broadcast.time_reference_high = 0x1;
    broadcast.version = 2;
    // UMID bytes 0xA0 to 0xBF, which the parser prints as 64 hex digits.
    for (std::size_t index = 0; index < 32; ++index)
    {
        broadcast.umid[index] = static_cast<char>(0xA0 + index);
    }
    // Loudness values are in hundredths: -2346 reads as -23.46, 750 as 7.50, -102 as -1.02.
    broadcast.loudness_value = -2346;
    broadcast.loudness_range = 750;
    broadcast.max_true_peak_level = -102;
    broadcast.max_momentary_loudness = -1530;
    // A zero here leaves the field out of the parsed result.
    broadcast.max_shortterm_loudness = 0;
    const char originalHistory[] = "A=PCM,F=48000,W=16,M=stereo,T=original\r\n";
    copyText(broadcast.coding_history, sizeof broadcast.coding_history, originalHistory);
    // The size leaves out the string's terminating NUL.
    broadcast.coding_history_size = sizeof originalHistory - 1;

    const std::string path = writeWithSndfile(&broadcast, {});
    const ParseOutcome outcome = parseWavFile(path);
    ASSERT_TRUE(outcome.ok()) << outcome.errorText;
    ASSERT_TRUE(outcome.global().bextFields);
    const Chunk_Fields& fields = *outcome.global().bextFields;
    EXPECT_EQ(fields.valueOf("description"), u"Programme mix, final");
    EXPECT_EQ(fields.valueOf("originator"), u"Mivo test");
    EXPECT_EQ(fields.valueOf("originatorreference"), u"USID-0001");
    EXPECT_EQ(fields.valueOf("originationdate"), u"2024-03-01");
    EXPECT_EQ(fields.valueOf("originationtime"), u"12:34:56");
    EXPECT_EQ(fields.valueOf("timereference"), u"6604705263"); // 0x1_89ABCDEF
    EXPECT_EQ(fields.valueOf("bextversion"), u"2");
    EXPECT_EQ(fields.valueOf("umid"), u"A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF");
    EXPECT_EQ(fields.valueOf("loudnessvalue"), u"-23.46");
    EXPECT_EQ(fields.valueOf("loudnessrange"), u"7.50");
    EXPECT_EQ(fields.valueOf("maxtruepeaklevel"), u"-1.02");
    EXPECT_EQ(fields.valueOf("maxmomentaryloudness"), u"-15.30");
    EXPECT_FALSE(fields.contains("maxshorttermloudness"));
    // libsndfile adds a line of its own; the history is what libsndfile itself reads back.
    const std::u16string history = fields.valueOf("codinghistory");
    // rfind from position 0 is a prefix test: the original line comes first, then libsndfile's own
    // line starting with "A=PCM".
    EXPECT_EQ(history.rfind(u"A=PCM,F=48000,W=16,M=stereo,T=original\r\nA=PCM", 0), 0u) << Wide_Text::toUtf8(history);
    EXPECT_EQ(Wide_Text::toUtf8(history), codingHistoryReadBySndfile(path));

    EXPECT_EQ(outcome.global().fmtValues->channels, 2u);
    // 400 bytes = 100 frames × 2 channels × 2 bytes.
    EXPECT_EQ(outcome.global().dataPlace->payloadSize, 400u);
}

TEST_F(SndfileWrittenChunks, InfoStringsReadUnderTheirItemIds)
{
    // Each libsndfile string id should come back under a four-letter INFO id, for example the
    // title under INAM.
    const ParseOutcome outcome = parseWavFile(writeWithSndfile(nullptr, {{SF_STR_TITLE, "A title"},
                                                                         {SF_STR_ARTIST, "An artist"},
                                                                         {SF_STR_COPYRIGHT, "(c) 2024"},
                                                                         {SF_STR_SOFTWARE, "libsndfile test"},
                                                                         {SF_STR_COMMENT, "odd"},
                                                                         {SF_STR_DATE, "2024-03-01"},
                                                                         {SF_STR_GENRE, "Speech"}}));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText;
    ASSERT_TRUE(outcome.global().infoFields);
    const Chunk_Fields& info = *outcome.global().infoFields;
    EXPECT_EQ(info.valueOf("INAM"), u"A title");
    EXPECT_EQ(info.valueOf("IART"), u"An artist");
    EXPECT_EQ(info.valueOf("ICOP"), u"(c) 2024");
    EXPECT_EQ(info.valueOf("ISFT"), u"libsndfile test");
    EXPECT_EQ(info.valueOf("ICMT"), u"odd");
    EXPECT_EQ(info.valueOf("ICRD"), u"2024-03-01");
    EXPECT_EQ(info.valueOf("IGNR"), u"Speech");
    // Exactly seven values are expected, so nothing beyond the strings given appears in the INFO
    // fields.
    EXPECT_EQ(info.values().size(), 7u);
}
} // namespace
