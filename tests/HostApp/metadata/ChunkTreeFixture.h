#pragma once

// Parsing WAV fixtures into chunk trees, for the tests of the chunk engine.

#include "ChunkExceptions.h"
#include "NamedTestCase.h"
#include "Riff.h"
#include "TemporaryDirectory.h"
#include "WavFixtureBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

// The options a file handler copies into the tree before parsing.
struct ParseOptions
{
    bool allowPaddingCorrection = false;
    bool metadataAfterData = false;
    bool generateDataMd5 = false;
    bool replaceStoredMd5 = false;

    // A copy with one option switched on: ParseOptions().with(&ParseOptions::generateDataMd5).
    ParseOptions with(bool ParseOptions::*option) const
    {
        ParseOptions options = *this;
        options.*option = true;
        return options;
    }
};

// The chunk engine's failure that call throws, as the exception's class name
// and its text; both empty when it throws nothing. Any other exception
// escapes to the test.
template <class Call>
std::pair<std::string, std::string> engineFailureOf(Call&& call)
{
    try
    {
        call();
    }
    catch (const exception_valid& failure)
    {
        return {"exception_valid", failure.what()};
    }
    catch (const exception_read_chunk& failure)
    {
        return {"exception_read_chunk", failure.what()};
    }
    catch (const exception_read& failure)
    {
        return {"exception_read", failure.what()};
    }
    catch (const exception_write& failure)
    {
        return {"exception_write", failure.what()};
    }
    return {};
}

// What parsing a file gave: the tree (also when parsing failed part way), and
// the failure, if any.
struct ParseOutcome
{
    std::unique_ptr<Riff> root;
    std::string errorKind; // "exception_valid", "exception_read", "exception_read_chunk", or "" on success
    std::string errorText; // what() of the failure

    bool ok() const { return errorKind.empty(); }
    Chunk_Global& global() const { return root->global(); }
};

// Opens path and parses it from the root as the file handler does. Every
// failure other than the chunk engine's own escapes to the test.
inline ParseOutcome parseWavFile(const std::string& path, const ParseOptions& options = {})
{
    ParseOutcome outcome;
    outcome.root = std::make_unique<Riff>();
    Chunk_Global& global = outcome.root->global();
    global.fileName = path;
    if (!global.inputFile.open(path, Plain_File::readMode))
    {
        throw std::runtime_error("cannot open " + path);
    }
    global.allowPaddingCorrection = options.allowPaddingCorrection;
    global.metadataAfterData = options.metadataAfterData;
    global.generateDataMd5 = options.generateDataMd5;
    global.replaceStoredMd5 = options.replaceStoredMd5;
    ChunkHeader header = ChunkHeader::forRoot(global.inputFile.size());
    std::tie(outcome.errorKind, outcome.errorText) = engineFailureOf([&] { outcome.root->readChunk(header); });
    return outcome;
}

// The first child of node with that code, or null.
inline const Riff_Base* childWithCode(const Riff_Base& node, ChunkCode code)
{
    for (const auto& child : node.children())
    {
        if (child->code() == code)
        {
            return child.get();
        }
    }
    return nullptr;
}

// The WAVE form of a parsed tree, or null.
inline const Riff_Base* waveForm(const Riff& root)
{
    return childWithCode(root, ChunkCodes::wave);
}

// The codes of node's children as text, in order ("fmt ,LIST/INFO,data").
inline std::string childCodes(const Riff_Base& node)
{
    std::string text;
    for (const auto& child : node.children())
    {
        text += text.empty() ? "" : ",";
        if (child->containerId() != 0)
        {
            text += Riff_Base::codeText(child->containerId()) + "/";
        }
        text += Riff_Base::codeText(child->code());
    }
    return text;
}

// A test that writes fixtures into a fresh folder and parses them.
class ChunkTreeTest : public testing::Test
{
protected:
    ParseOutcome parse(const WavFixtureBuilder& fixture, const ParseOptions& options = {})
    {
        const std::string path = directory.file("fixture" + std::to_string(++fixtureCount) + ".wav");
        fixture.write(path);
        return parseWavFile(path, options);
    }

    // Parses fixture and fails the test unless the whole file parsed.
    ParseOutcome parseValid(const WavFixtureBuilder& fixture, const ParseOptions& options = {})
    {
        ParseOutcome outcome = parse(fixture, options);
        EXPECT_TRUE(outcome.ok()) << outcome.errorKind << ": " << outcome.errorText;
        return outcome;
    }

    TemporaryDirectory directory;
    int fixtureCount = 0;
};

// A small PCM file: fmt, then the given chunks, then 8 bytes of audio.
inline WavFixtureBuilder pcmFileWith(std::initializer_list<std::pair<const char*, Bytes>> chunks)
{
    WavFixtureBuilder fixture;
    fixture.fmt(FmtFields::pcm(2, 48000, 16));
    for (const auto& [id, payload] : chunks)
    {
        fixture.chunk(id, payload);
    }
    fixture.data(patternBytes(8));
    return fixture;
}
