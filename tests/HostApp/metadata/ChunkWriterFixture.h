#pragma once

// Saving parsed chunk trees back to their files, and reading the result
// independently of the engine, for the tests of the chunk writer.

#include "ChunkTreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <vector>

// The whole content of a file.
inline Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytesTo(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        throw std::runtime_error("cannot write " + path);
    }
}

inline struct stat statusOf(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
    {
        throw std::runtime_error("cannot stat " + path);
    }
    return status;
}

// One chunk of a written form, as a plain reader of RIFF finds it.
struct WrittenChunk
{
    std::string id;             // "LIST/INFO" for a list
    std::uint64_t headerOffset; // file offset of the chunk's id
    std::uint32_t sizeField;    // the 32-bit size as written
    std::uint64_t payloadSize;  // the real size (from ds64 for an RF64 data chunk)
};

// The form of a written file walked chunk by chunk with pread, without the
// engine: sparse files beyond 4 GiB are not read into memory.
struct WrittenForm
{
    std::string formId; // "RIFF" or "RF64"
    std::uint32_t formSizeField = 0;
    std::string formType;
    std::optional<std::uint64_t> ds64RiffSize, ds64DataSize, ds64SampleCount;
    std::vector<WrittenChunk> chunks;

    // "fmt :16,bext:602,FLLR:100,data:8" (ids and real payload sizes).
    std::string layout() const
    {
        std::string text;
        for (const WrittenChunk& chunk : chunks)
        {
            text += (text.empty() ? "" : ",") + chunk.id + ":" + std::to_string(chunk.payloadSize);
        }
        return text;
    }

    const WrittenChunk* find(const std::string& id) const
    {
        for (const WrittenChunk& chunk : chunks)
        {
            if (chunk.id == id)
            {
                return &chunk;
            }
        }
        return nullptr;
    }

    // File offset of the first audio byte.
    std::uint64_t audioOffset() const
    {
        const WrittenChunk* data = find("data");
        return data == nullptr ? 0 : data->headerOffset + 8;
    }
};

inline WrittenForm readWrittenForm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::uint64_t fileSize = std::filesystem::file_size(path);
    auto readAt = [&](std::uint64_t offset, std::size_t count)
    {
        Bytes bytes(count);
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        if (!in)
        {
            throw std::runtime_error("short file " + path);
        }
        return bytes;
    };
    auto text = [](const Bytes& bytes, std::size_t at)
    { return std::string(bytes.begin() + at, bytes.begin() + at + 4); };
    auto u32 = [](const Bytes& bytes, std::size_t at)
    {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    auto u64 = [&](const Bytes& bytes, std::size_t at)
    { return std::uint64_t(u32(bytes, at)) | std::uint64_t(u32(bytes, at + 4)) << 32; };

    WrittenForm form;
    const Bytes header = readAt(0, 12);
    form.formId = text(header, 0);
    form.formSizeField = u32(header, 4);
    form.formType = text(header, 8);
    std::uint64_t formEnd = 8 + std::uint64_t(form.formSizeField);
    std::uint64_t offset = 12;
    while (offset + 8 <= std::min(formEnd, fileSize))
    {
        const Bytes chunkHeader = readAt(offset, 8);
        WrittenChunk chunk{text(chunkHeader, 0), offset, u32(chunkHeader, 4), u32(chunkHeader, 4)};
        if (chunk.id == "ds64")
        {
            const Bytes ds64 = readAt(offset + 8, 28);
            form.ds64RiffSize = u64(ds64, 0);
            form.ds64DataSize = u64(ds64, 8);
            form.ds64SampleCount = u64(ds64, 16);
            if (form.formId == "RF64" && form.formSizeField == 0xFFFFFFFF)
            {
                formEnd = 8 + *form.ds64RiffSize;
            }
        }
        if (chunk.id == "data" && chunk.sizeField == 0xFFFFFFFF && form.ds64DataSize)
        {
            chunk.payloadSize = *form.ds64DataSize;
        }
        if (chunk.id == "LIST")
        {
            chunk.id += "/" + text(readAt(offset + 8, 4), 0);
        }
        form.chunks.push_back(chunk);
        offset += 8 + chunk.payloadSize + chunk.payloadSize % 2;
    }
    return form;
}

// The names in a folder.
inline std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What a failed save threw: the kind and the text.
struct SaveOutcome
{
    std::string errorKind; // "exception_write", "exception_read" (no other), or "" on success
    std::string errorText;

    bool ok() const { return errorKind.empty(); }
};

inline SaveOutcome saveTree(Riff& root)
{
    SaveOutcome outcome;
    std::tie(outcome.errorKind, outcome.errorText) = engineFailureOf([&] { root.writeFile(); });
    return outcome;
}

// Field changes applied as the file handler does: the value into the record,
// then the modify path to the chunk.
inline void setBextField(ParseOutcome& outcome, const std::string& key, const std::u16string& value)
{
    Chunk_Global& global = outcome.global();
    (global.bextFields ? *global.bextFields : global.bextFields.emplace())[key] = value;
    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::bext);
}

inline void setInfoItem(ParseOutcome& outcome, const char (&id)[5], const std::u16string& value)
{
    Chunk_Global& global = outcome.global();
    (global.infoFields ? *global.infoFields : global.infoFields.emplace())[id] = value;
    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::info, fourCharacterCode(id));
}

inline void setIxml(ParseOutcome& outcome, const std::u16string& value)
{
    Chunk_Global& global = outcome.global();
    (global.ixmlFields ? *global.ixmlFields : global.ixmlFields.emplace())["ixml"] = value;
    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::ixml);
}

// A test that writes a fixture under one name, parses and saves it.
class ChunkWriterTest : public testing::Test
{
protected:
    std::string path() const { return directory.file("take.wav"); }

    ParseOutcome parseFixture(const WavFixtureBuilder& fixture, const ParseOptions& options = {})
    {
        fixture.write(path());
        ParseOutcome outcome = parseWavFile(path(), options);
        EXPECT_TRUE(outcome.ok()) << outcome.errorKind << ": " << outcome.errorText;
        return outcome;
    }

    TemporaryDirectory directory;
};
