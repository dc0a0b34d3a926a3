// A seeded mutation run: valid WAV and RF64 fixtures with bytes changed, size
// fields set to awkward values, codes swapped, slices repeated and ends cut.
// Whatever the bytes, parsing must give a tree or one of the chunk engine's
// exceptions, and the tree must take field changes; the sanitizers watch for
// everything else (overflow, wrapped sizes, reads out of bounds, leaks).

#include "ChunkTreeFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
// Fixed so that a failure can be replayed; the run stops after this many files
// or this much time, whichever comes first.
constexpr std::uint32_t seed = 20240301;
// With the fixed seed the files come out the same on each run. The time cap can stop a slow run
// before maximumFiles, so the count reached can differ from one machine to another.
constexpr int maximumFiles = 2000;
constexpr std::chrono::seconds maximumDuration{3};

// Three starting files. The first is a RIFF with fmt, bext, an INFO list, several metadata and
// unknown chunks, data and an adtl list. The second is an RF64 with a ds64 chunk. The third is
// built with Pad::omit on aXML and on its odd, 9-byte data payload.
std::vector<Bytes> seedFixtures()
{
    BextFields bext;
    bext.description = "Mutation seed";
    bext.version = 2;
    bext.umid = patternBytes(64, 7);
    bext.loudnessValue = -2300;
    bext.codingHistory = "A=PCM,F=48000,W=16,M=stereo\r\n";

    WavFixtureBuilder riff;
    riff.fmt(FmtFields::pcm(2, 48000, 16))
        .bext(bext)
        .list("INFO", {{"INAM", bytesOf("Title")}, {"IART", bytesOf("Art")}, {"JUNK", Bytes(3)}})
        .chunk("JUNK", Bytes(20))
        .chunk("axml", bytesOf("<a/>"))
        .chunk("iXML", bytesOf("<i/>"))
        .chunk("_PMX", bytesOf("<x/>"))
        .chunk("MD5 ", patternBytes(16, 3))
        .chunk("abcd", bytesOf("odd"))
        .data(patternBytes(33))
        .list("adtl", {{"labl", bytesOf("cue")}});

    WavFixtureBuilder rf64(WavFixtureBuilder::Form::rf64);
    rf64.ds64({}).fmt(FmtFields::pcm(1, 44100, 24)).bext(bext).data(patternBytes(60)).info({{"ICMT", "rf64"}});

    WavFixtureBuilder unpadded;
    unpadded.fmt().chunk("aXML", bytesOf("<b/>"), Pad::omit).data(patternBytes(9), Pad::omit);

    return {riff.bytes(), rf64.bytes(), unpadded.bytes()};
}

// Sizes and offsets that break parsers: zero, tiny, the sign bit, all ones and
// their neighbours, and values tied to the file.
std::uint64_t awkwardValue(std::mt19937& random, std::size_t fileSize, std::size_t offset, bool wide)
{
    // The file-tied entries use unsigned arithmetic. With fileSize 100 and offset 40 they give
    // 100, 60, 61 and 51. When fewer than 9 bytes lie past offset, the last one wraps to a huge
    // value. The four entries after it take 64-bit extremes only when wide is set.
    const std::uint64_t candidates[] = {0,
                                        1,
                                        3,
                                        4,
                                        7,
                                        8,
                                        0x7FFFFFFF,
                                        0x80000000,
                                        0xFFFFFFFE,
                                        0xFFFFFFFF,
                                        fileSize,
                                        fileSize - offset,
                                        fileSize - offset + 1,
                                        fileSize - offset - 9,
                                        wide ? ~std::uint64_t{0} : 0xFFFFFFFF,
                                        wide ? ~std::uint64_t{0} - 3 : 0xFFFFFFFC,
                                        wide ? std::uint64_t{1} << 32 : 0x10000,
                                        wide ? std::uint64_t{1} << 63 : 0x40000000,
                                        random()};
    // The last array entry draws from random before the index is drawn, so each call advances the
    // generator twice.
    return candidates[random() % std::size(candidates)];
}

// Codes of containers and forms are mixed with those of plain chunks, so a swap can put a
// container code where a plain chunk's code was.
const char* const knownCodes[] = {"RIFF", "RF64", "WAVE", "LIST", "INFO", "fmt ", "data", "ds64", "bext",
                                  "axml", "aXML", "iXML", "_PMX", "MD5 ", "JUNK", "FLLR", "INAM", "junk"};

// Writes the low countBytes bytes of value, least significant first. A write that runs past the
// end of bytes is cut short, not extended. For example, 0x11223344 at offset 2 sets bytes 2 to 5
// to 0x44, 0x33, 0x22 and 0x11.
void putLittleEndian(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t countBytes)
{
    for (std::size_t index = 0; index < countBytes && offset + index < bytes.size(); ++index)
    {
        bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

// The offset is drawn before the kind of edit, and each edit changes at most the bytes around it
// or the length.
void mutate(Bytes& bytes, std::mt19937& random)
{
    if (bytes.empty())
    {
        return;
    }
    const std::size_t offset = random() % bytes.size();
    switch (random() % 7)
    {
    case 0:
        bytes[offset] = static_cast<std::uint8_t>(random());
        break;
    case 1:
    case 2: // size fields are the most telling: twice as often
        // The offset is rounded down to a multiple of 4 (13 becomes 12). This lines up with the
        // size fields of the root header and of any chunk that starts on such a boundary.
        putLittleEndian(bytes, offset & ~std::size_t{3}, awkwardValue(random, bytes.size(), offset, false), 4);
        break;
    case 3:
        // An 8-byte write at any offset, unaligned ones included, so the 64-bit sizes of ds64 get
        // the wide values.
        putLittleEndian(bytes, offset, awkwardValue(random, bytes.size(), offset, true), 8);
        break;
    case 4:
    {
        const char* code = knownCodes[random() % std::size(knownCodes)];
        for (std::size_t index = 0; index < 4 && offset + index < bytes.size(); ++index)
        {
            bytes[offset + index] = static_cast<std::uint8_t>(code[index]);
        }
        break;
    }
    case 5:
        // Cutting at offset 0 leaves an empty file; later mutations of it return at once through
        // the empty check above.
        bytes.resize(offset);
        break;
    default:
    {
        // A slice of 1 to 24 bytes, clipped at the end of the file. It is copied out first because
        // a vector's own range may not be inserted into it.
        const std::size_t length = 1 + random() % 24;
        const std::size_t from = random() % bytes.size();
        const Bytes slice(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                          bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), from + length)));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), slice.begin(), slice.end());
        break;
    }
    }
}

// Field changes on whatever tree the bytes gave, through every modify path.
void changeFields(Riff& root)
{
    Chunk_Global& global = root.global();
    // emplace is called only when the parse left the fields empty, so parsed values are kept and
    // changed rather than replaced.
    Chunk_Fields& bext = global.bextFields ? *global.bextFields : global.bextFields.emplace();
    bext["loudnessvalue"] = u"-23.46";
    bext["umid"] = u"01234567-89ab-cdef-0123-456789abcdef";
    // Appends to any coding history the parse read; on freshly emplaced fields this gives just the
    // new line.
    bext["codinghistory"] += u"A=PCM\r\n";
    Chunk_Fields& info = global.infoFields ? *global.infoFields : global.infoFields.emplace();
    // An empty value drives the removal path for INAM, while IART takes the change-or-create path.
    info["INAM"] = u"";
    info["IART"] = u"Changed";
    Chunk_Fields& md5 = global.md5StoredFields ? *global.md5StoredFields : global.md5StoredFields.emplace();
    md5["md5stored"] = u"00112233445566778899AABBCCDDEEFF";
    Chunk_Fields& axml = global.axmlFields ? *global.axmlFields : global.axmlFields.emplace();
    axml["axml"] = u"";

    const ChunkCode wave = ChunkCodes::wave;
    root.modifyPath(wave, ChunkCodes::bext);
    root.modifyPath(wave, ChunkCodes::info, fourCharacterCode("INAM"));
    root.modifyPath(wave, ChunkCodes::info, fourCharacterCode("IART"));
    root.modifyPath(wave, ChunkCodes::md5);
    root.modifyPath(wave, ChunkCodes::axml);
    // No field is set for ds64, so this call runs the path with nothing to write.
    root.modifyPath(wave, ChunkCodes::ds64);
}

// Each file must either parse, after which its fields are changed, or be refused with an engine
// exception; anything else escaping fails the test.
TEST(ChunkParserMutation, EveryMutatedFileGivesATreeOrAChunkEngineException)
{
    const TemporaryDirectory directory;
    const std::string path = directory.file("mutated.wav");
    const std::vector<Bytes> fixtures = seedFixtures();
    std::mt19937 random(seed);
    const auto deadline = std::chrono::steady_clock::now() + maximumDuration;
    int parsed = 0;
    int refused = 0;
    int files = 0;
    for (; files < maximumFiles && std::chrono::steady_clock::now() < deadline; ++files)
    {
        Bytes bytes = fixtures[random() % fixtures.size()];
        // One to four mutations pile onto one copy of the chosen fixture, so later edits can hit
        // bytes that earlier ones moved.
        const unsigned mutations = 1 + random() % 4;
        for (unsigned count = 0; count < mutations; ++count)
        {
            mutate(bytes, random);
        }
        // The temporary stream is flushed and closed at the end of the statement, before
        // parseWavFile opens the same path.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        ParseOptions options;
        // The four options are drawn from the same generator, so they also replay with the seed.
        options.allowPaddingCorrection = random() % 2 == 0;
        options.metadataAfterData = random() % 2 == 0;
        options.generateDataMd5 = random() % 2 == 0;
        options.replaceStoredMd5 = random() % 2 == 0;
        try
        {
            ParseOutcome outcome = parseWavFile(path, options);
            if (outcome.ok())
            {
                ++parsed;
                // Fields are changed only on trees that parsed whole; partial trees from refused
                // files are not modified.
                changeFields(*outcome.root);
            }
            else
            {
                ++refused;
            }
        }
        catch (const std::exception& failure)
        {
            // The file number and seed in the message let the failing file be rebuilt by rerunning
            // with the same seed.
            FAIL() << "file " << files << " of seed " << seed << " escaped with " << typeid(failure).name() << ": "
                   << failure.what();
        }
    }
    // The run must have reached both sides, else the mutations test nothing.
    EXPECT_GT(parsed, files / 20) << "of " << files;
    // files / 20 is 5 percent; a full run of 2000 files needs more than 100 parsed and more than
    // 100 refused.
    EXPECT_GT(refused, files / 20) << "of " << files;
    // Records the number of files reached in the test's XML report, since the deadline can stop
    // the run early.
    RecordProperty("files", files);
}
} // namespace
