#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Test fixtures: WAV and RF64 files written chunk by chunk with exact sizes,
// including the broken ones that real programs leave behind (missing pad
// bytes, wrong size fields, duplicate chunks, trailing or missing bytes) and
// sparse files beyond 4 GiB that take almost no disk space.
//
// Everything is little-endian as in the file formats; four-character codes are
// written as their four characters.

using Bytes = std::vector<std::uint8_t>;

// The bytes of a text, without a terminating zero.
Bytes bytesOf(std::string_view text);

// countBytes deterministic bytes that stand in for audio (a different seed
// gives different bytes).
Bytes patternBytes(std::size_t countBytes, std::uint32_t seed = 1);

// Whether an odd payload is followed by its pad byte (a zero).
enum class Pad
{
    add,
    omit,
};

// The fields of a fmt chunk (16 bytes).
struct FmtFields
{
    std::uint16_t formatTag = 1; // 1 = PCM
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 48000;
    std::uint32_t byteRate = 192000;
    std::uint16_t blockAlign = 4;
    std::uint16_t bitsPerSample = 16;

    // Consistent PCM fields.
    static FmtFields pcm(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample);
};

// The fields of a bext chunk (EBU Tech 3285). Texts longer than their field are
// cut; every byte is written whatever the version says, so a version-0 chunk
// can carry stray UMID and loudness bytes.
struct BextFields
{
    std::string description;         // 256 bytes
    std::string originator;          // 32 bytes
    std::string originatorReference; // 32 bytes
    std::string originationDate;     // 10 bytes
    std::string originationTime;     // 8 bytes
    std::uint64_t timeReference = 0; // samples since midnight
    std::uint16_t version = 0;
    Bytes umid;                          // up to 64 bytes, zero-filled
    std::int16_t loudnessValue = 0;      // hundredths of LUFS
    std::int16_t loudnessRange = 0;      // hundredths of LU
    std::int16_t maxTruePeakLevel = 0;   // hundredths of dBTP
    std::int16_t maxMomentaryLoudness = 0;
    std::int16_t maxShortTermLoudness = 0;
    Bytes reserved;                      // up to 180 bytes, zero-filled
    std::string codingHistory;           // from offset 602, as given
};

// The payload offsets of the bext fields.
struct BextOffsets
{
    static constexpr std::size_t timeReference = 338;
    static constexpr std::size_t version = 346;
    static constexpr std::size_t umid = 348;
    static constexpr std::size_t loudnessValue = 412;
    static constexpr std::size_t reserved = 422;
    static constexpr std::size_t codingHistory = 602;
};

// One item of a LIST chunk.
struct ListItem
{
    std::string id;
    Bytes payload;
    Pad pad = Pad::add;
};

// The values of a ds64 chunk (EBU Tech 3306); an absent value is computed from
// the file: riffSize from the form's size, dataSize from the first data chunk,
// sampleCount from that and the first fmt chunk's block align.
struct Ds64Fields
{
    std::optional<std::uint64_t> riffSize;
    std::optional<std::uint64_t> dataSize;
    std::optional<std::uint64_t> sampleCount;
    std::uint32_t tableLength = 0; // entries of 12 zero bytes follow when not 0
};

Bytes fmtPayload(const FmtFields& fields);
Bytes bextPayload(const BextFields& fields);
// A LIST payload: the list type, then each item as a chunk.
Bytes listPayload(std::string_view listType, const std::vector<ListItem>& items);
// One chunk: id, 32-bit size (payload size unless given), payload, pad byte.
Bytes chunkBytes(std::string_view id, const Bytes& payload, Pad pad = Pad::add,
                 std::optional<std::uint32_t> sizeField = std::nullopt);

class WavFixtureBuilder
{
public:
    enum class Form
    {
        riff, // "RIFF", size field = form size - 8 (low 32 bits)
        rf64, // "RF64", size field 0xFFFFFFFF, data size field 0xFFFFFFFF
    };

    explicit WavFixtureBuilder(Form form = Form::riff);

    // The file's first four bytes (default by form), the form type ("WAVE") and
    // the form's size field (default by form).
    WavFixtureBuilder& formId(std::string_view id);
    WavFixtureBuilder& formType(std::string_view type);
    WavFixtureBuilder& formSizeField(std::uint32_t value);

    // Appends a chunk inside the form, in file order.
    WavFixtureBuilder& chunk(std::string_view id, Bytes payload, Pad pad = Pad::add);
    WavFixtureBuilder& fmt(const FmtFields& fields = {});
    WavFixtureBuilder& data(Bytes payload, Pad pad = Pad::add);
    // A data chunk of payloadBytes zero bytes left as a hole in the file.
    WavFixtureBuilder& sparseData(std::uint64_t payloadBytes);
    // Any chunk of payloadBytes zero bytes left as a hole (a huge JUNK).
    WavFixtureBuilder& sparseChunk(std::string_view id, std::uint64_t payloadBytes);
    WavFixtureBuilder& ds64(const Ds64Fields& fields = {});
    WavFixtureBuilder& list(std::string_view listType, const std::vector<ListItem>& items);
    // A LIST of type INFO with one item per (id, text); texts are written as
    // given, without a terminating zero.
    WavFixtureBuilder& info(const std::vector<std::pair<std::string, std::string>>& items);
    WavFixtureBuilder& bext(const BextFields& fields);

    // Writes value in the size field of the chunk added last instead of its size.
    WavFixtureBuilder& sizeField(std::uint32_t value);

    // Bytes after the form chunk, outside it.
    WavFixtureBuilder& trailing(Bytes bytes);
    // Cuts the file to fileSizeBytes (no more than its full size).
    WavFixtureBuilder& truncateTo(std::uint64_t fileSizeBytes);

    // The file's size in bytes, after any cut.
    std::uint64_t fileSize() const;
    // The file offset of the header of the chunk added as number chunkIndex
    // (from 0), and of its payload.
    std::uint64_t headerOffset(std::size_t chunkIndex) const;
    std::uint64_t payloadOffset(std::size_t chunkIndex) const;

    // The whole file in memory, holes as zero bytes; for small fixtures.
    Bytes bytes() const;
    // Writes the file, holes as sparse regions. Throws std::runtime_error on failure.
    void write(const std::string& path) const;

private:
    enum class Kind
    {
        plain,
        data,
        ds64,
    };

    struct Chunk
    {
        std::string id;
        Kind kind = Kind::plain;
        Bytes payload;
        std::uint64_t holeBytes = 0; // payload bytes after payload, left as a hole
        Pad pad = Pad::add;
        std::optional<std::uint32_t> sizeField;
        Ds64Fields ds64;

        std::uint64_t payloadSize() const { return payload.size() + holeBytes; }
        std::uint64_t totalSize() const;
    };

    // A run of file bytes: written bytes, then holeBytes zero bytes not written.
    struct Segment
    {
        Bytes bytes;
        std::uint64_t holeBytes = 0;
    };

    std::uint64_t formSize() const;
    std::uint64_t fullSize() const;
    Bytes ds64Payload(const Ds64Fields& fields) const;
    std::vector<Segment> segments() const;

    Form form_;
    std::string formId_;
    std::string formType_ = "WAVE";
    std::optional<std::uint32_t> formSizeField_;
    std::vector<Chunk> chunks_;
    Bytes trailing_;
    std::optional<std::uint64_t> cutSize_;
};
