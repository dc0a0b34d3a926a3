#pragma once

// Files opened through the file handler, for its tests: fixtures written into
// a fresh folder, the handler's streams split into lines.

#include "Bwf_File.h"
#include "ChunkWriterFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// The lines of a stream, without their line ends.
inline std::vector<std::string> linesOf(const TextStream& stream)
{
    std::vector<std::string> lines;
    std::istringstream in(stream.text());
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// The last line of a stream, or empty text for an empty stream.
inline std::string lastLineOf(const TextStream& stream)
{
    const std::vector<std::string> lines = linesOf(stream);
    return lines.empty() ? std::string() : lines.back();
}

// The options of a handler: those switched on, and the default bext version.
struct BwfOptions
{
    std::vector<bool Bwf_File::*> switchedOn;
    std::uint16_t defaultBextVersion = 0;

    // A copy with one more option on: BwfOptions().with(&Bwf_File::verifyMd5).
    BwfOptions with(bool Bwf_File::*option) const
    {
        BwfOptions options = *this;
        options.switchedOn.push_back(option);
        return options;
    }

    void applyTo(Bwf_File& file) const
    {
        for (bool Bwf_File::*option : switchedOn)
        {
            file.*option = true;
        }
        file.defaultBextVersion = defaultBextVersion;
        file.applyOptions();
    }
};

// A 48 kHz 16-bit stereo file: fmt, the bext chunk when given, a LIST/INFO
// chunk when items are given, then audio.
inline WavFixtureBuilder bwfFixture(const std::optional<BextFields>& bext,
                                    const std::vector<std::pair<std::string, std::string>>& info = {},
                                    Bytes audio = patternBytes(400))
{
    WavFixtureBuilder fixture;
    fixture.fmt(FmtFields::pcm(2, 48000, 16));
    if (bext)
    {
        fixture.bext(*bext);
    }
    if (!info.empty())
    {
        fixture.info(info);
    }
    fixture.data(std::move(audio));
    return fixture;
}

// The 16 bytes of an MD5 chunk that the handler shows as digest (32
// hexadecimal digits): the chunk holds the digest's last byte first.
inline Bytes md5ChunkPayload(const std::string& digest)
{
    Bytes payload;
    for (std::size_t index = digest.size(); index >= 2; index -= 2)
    {
        payload.push_back(static_cast<std::uint8_t>(std::stoul(digest.substr(index - 2, 2), nullptr, 16)));
    }
    return payload;
}

inline BextFields bextWithDescription(const std::string& description, std::uint16_t version = 1)
{
    BextFields fields;
    fields.description = description;
    fields.version = version;
    return fields;
}

// A test that writes fixtures under one name and opens them with a handler.
class BwfFileTest : public testing::Test
{
protected:
    std::string path() const { return directory.file("take.wav"); }

    // Writes fixture, applies options and opens the file; fails the test
    // unless it opens.
    void openFixture(Bwf_File& file, const WavFixtureBuilder& fixture, const BwfOptions& options = {})
    {
        fixture.write(path());
        options.applyTo(file);
        EXPECT_TRUE(file.open(path())) << file.errorLog.text();
    }

    // Opens a file whose Description "Take 1" is changed to "Take 2", not saved yet.
    void openWithPendingChange(Bwf_File& file)
    {
        openFixture(file, bwfFixture(bextWithDescription("Take 1")));
        ASSERT_TRUE(file.set("Description", "Take 2", {}));
    }

    // The lines of stream without the file name in front.
    std::vector<std::string> linesWithoutFileName(const TextStream& stream) const
    {
        std::vector<std::string> lines = linesOf(stream);
        const std::string prefix = path() + ": ";
        for (std::string& text : lines)
        {
            if (text.rfind(prefix, 0) == 0)
            {
                text.erase(0, prefix.size());
            }
        }
        return lines;
    }

    // "<path>: " followed by text.
    std::string line(const std::string& text) const { return path() + ": " + text; }

    TemporaryDirectory directory;
};
