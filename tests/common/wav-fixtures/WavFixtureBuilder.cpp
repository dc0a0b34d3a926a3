/*
 * Lays out RIFF or RF64 WAV fixtures, including deliberately inconsistent ones, from chunks added
 * in order. Builder calls only record chunks, overrides, trailing bytes and a cut. Sizes, offsets
 * and ds64 values are worked out only when segments() walks the list. So a ds64 chunk added first
 * still reports the data chunk added after it. segments() splits the file at each sparse hole.
 * bytes() fills the holes with zeros in memory, while write() skips them with pwrite and sets the
 * length with ftruncate, so large sparse files cost little disk.
 */
#include "WavFixtureBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace
{
// Byte index i takes bits 8i to 8i+7; for example, 0x01020304 over 4 bytes gives 04 03 02 01. The
// caller must have sized bytes to hold offset + countBytes.
void putLittleEndian(Bytes& bytes, std::size_t offset, std::uint64_t value, int countBytes)
{
    for (int index = 0; index < countBytes; ++index)
    {
        bytes[offset + static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

void appendLittleEndian(Bytes& bytes, std::uint64_t value, int countBytes)
{
    bytes.resize(bytes.size() + static_cast<std::size_t>(countBytes));
    putLittleEndian(bytes, bytes.size() - static_cast<std::size_t>(countBytes), value, countBytes);
}

void appendCode(Bytes& bytes, std::string_view code)
{
    // A code of any other length would shift every later field, so it is refused with
    // std::invalid_argument.
    if (code.size() != 4)
    {
        throw std::invalid_argument("a four-character code needs four characters: " + std::string(code));
    }
    bytes.insert(bytes.end(), code.begin(), code.end());
}

// Copies text into a zero-filled field of width bytes at offset, cut to fit.
void putText(Bytes& bytes, std::size_t offset, std::size_t width, std::string_view text)
{
    // Relies on the caller's zeroed field. Shorter text leaves zeros after it, while text of width
    // or more fills the field with no terminating zero.
    std::copy_n(text.begin(), std::min(width, text.size()), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void putBytes(Bytes& bytes, std::size_t offset, std::size_t width, const Bytes& source)
{
    std::copy_n(source.begin(), std::min(width, source.size()), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

constexpr std::uint64_t headerBytes = 8;     // id and size
constexpr std::uint64_t formHeaderBytes = 12; // id, size and form type
constexpr std::uint32_t sizeUnknown32 = 0xFFFFFFFF;
} // namespace

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes patternBytes(std::size_t countBytes, std::uint32_t seed)
{
    Bytes bytes(countBytes);
    std::uint32_t state = seed;
    for (std::uint8_t& byte : bytes)
    {
        // Keeps only the top 8 bits, because the low bits of a power-of-two-modulus generator
        // repeat with short periods; the same seed always gives the same bytes.
        state = state * 1664525u + 1013904223u; // Numerical Recipes' linear congruential generator
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

FmtFields FmtFields::pcm(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample)
{
    FmtFields fields;
    fields.formatTag = 1;
    fields.channels = channels;
    fields.sampleRate = sampleRate;
    fields.bitsPerSample = bitsPerSample;
    // Bytes per sample round up. For example, 2 channels at 24 bits give 2 × 3 = 6, and at 48000
    // Hz byteRate is 288000; 12-bit samples take 2 bytes each.
    fields.blockAlign = static_cast<std::uint16_t>(channels * ((bitsPerSample + 7) / 8));
    fields.byteRate = sampleRate * fields.blockAlign;
    return fields;
}

Bytes fmtPayload(const FmtFields& fields)
{
    Bytes bytes;
    // The 16 bytes come in fmt field order, which puts blockAlign at offsets 12 and 13, where
    // ds64Payload reads it back.
    appendLittleEndian(bytes, fields.formatTag, 2);
    appendLittleEndian(bytes, fields.channels, 2);
    appendLittleEndian(bytes, fields.sampleRate, 4);
    appendLittleEndian(bytes, fields.byteRate, 4);
    appendLittleEndian(bytes, fields.blockAlign, 2);
    appendLittleEndian(bytes, fields.bitsPerSample, 2);
    return bytes;
}

Bytes bextPayload(const BextFields& fields)
{
    // The fixed part ends where the coding history begins and starts all zero, so unset fields and
    // cut-off text stay zero.
    Bytes bytes(BextOffsets::codingHistory, 0);
    putText(bytes, 0, 256, fields.description);
    putText(bytes, 256, 32, fields.originator);
    putText(bytes, 288, 32, fields.originatorReference);
    putText(bytes, 320, 10, fields.originationDate);
    putText(bytes, 330, 8, fields.originationTime);
    putLittleEndian(bytes, BextOffsets::timeReference, fields.timeReference, 8);
    putLittleEndian(bytes, BextOffsets::version, fields.version, 2);
    putBytes(bytes, BextOffsets::umid, 64, fields.umid);
    const std::int16_t loudness[5] = {fields.loudnessValue, fields.loudnessRange, fields.maxTruePeakLevel,
                                      fields.maxMomentaryLoudness, fields.maxShortTermLoudness};
    for (std::size_t index = 0; index < 5; ++index)
    {
        // Signed values go in as their two's-complement 16-bit patterns.
        putLittleEndian(bytes, BextOffsets::loudnessValue + 2 * index, static_cast<std::uint16_t>(loudness[index]), 2);
    }
    putBytes(bytes, BextOffsets::reserved, 180, fields.reserved);
    // Coding history follows the fixed part unpadded and without a terminator.
    bytes.insert(bytes.end(), fields.codingHistory.begin(), fields.codingHistory.end());
    return bytes;
}

Bytes chunkBytes(std::string_view id, const Bytes& payload, Pad pad, std::optional<std::uint32_t> sizeField)
{
    Bytes bytes;
    appendCode(bytes, id);
    // A given sizeField replaces the real payload size, which lets a test write a size that
    // disagrees with the bytes.
    appendLittleEndian(bytes, sizeField.value_or(static_cast<std::uint32_t>(payload.size())), 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // The pad byte is not counted in the size field. For example, a 3-byte payload gives 8 + 3 + 1
    // = 12 bytes with the size field set to 3.
    if (payload.size() % 2 == 1 && pad == Pad::add)
    {
        bytes.push_back(0);
    }
    return bytes;
}

Bytes listPayload(std::string_view listType, const std::vector<ListItem>& items)
{
    Bytes bytes;
    appendCode(bytes, listType);
    for (const ListItem& item : items)
    {
        // Each item gets its own header and its own padding choice, exactly as a top-level chunk
        // would.
        const Bytes itemBytes = chunkBytes(item.id, item.payload, item.pad);
        bytes.insert(bytes.end(), itemBytes.begin(), itemBytes.end());
    }
    return bytes;
}

std::uint64_t WavFixtureBuilder::Chunk::totalSize() const
{
    // Must match what segments() emits for the chunk, because formSize and headerOffset add these
    // totals to place every later chunk.
    return headerBytes + payloadSize() + (payloadSize() % 2 == 1 && pad == Pad::add ? 1 : 0);
}

WavFixtureBuilder::WavFixtureBuilder(Form form)
    : form_(form)
    , formId_(form == Form::rf64 ? "RF64" : "RIFF")
{
}

WavFixtureBuilder& WavFixtureBuilder::formId(std::string_view id)
{
    formId_ = id;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::formType(std::string_view type)
{
    formType_ = type;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::formSizeField(std::uint32_t value)
{
    formSizeField_ = value;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::chunk(std::string_view id, Bytes payload, Pad pad)
{
    Chunk added;
    added.id = id;
    added.payload = std::move(payload);
    added.pad = pad;
    // Chunks are written in the order added, and sizeField() applies to the latest one.
    chunks_.push_back(std::move(added));
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::fmt(const FmtFields& fields)
{
    return chunk("fmt ", fmtPayload(fields));
}

WavFixtureBuilder& WavFixtureBuilder::data(Bytes payload, Pad pad)
{
    chunk("data", std::move(payload), pad);
    // Marking the kind lets ds64Payload find this chunk and lets segments() write the unknown-size
    // marker for it in RF64 form.
    chunks_.back().kind = Kind::data;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::sparseData(std::uint64_t payloadBytes)
{
    data({});
    // The payload stays empty, and holeBytes zero bytes follow the header in the file without ever
    // being stored in memory.
    chunks_.back().holeBytes = payloadBytes;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::sparseChunk(std::string_view id, std::uint64_t payloadBytes)
{
    chunk(id, {});
    chunks_.back().holeBytes = payloadBytes;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::ds64(const Ds64Fields& fields)
{
    // 28 bytes: riffSize, dataSize and sampleCount of 8 bytes, tableLength of 4;
    // the values are filled in when the file is laid out.
    chunk("ds64", Bytes(28 + 12 * static_cast<std::size_t>(fields.tableLength), 0));
    // Holds zeros of the right length so formSize and offsets are correct before the values are
    // known.
    chunks_.back().kind = Kind::ds64;
    chunks_.back().ds64 = fields;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::list(std::string_view listType, const std::vector<ListItem>& items)
{
    return chunk("LIST", listPayload(listType, items));
}

WavFixtureBuilder& WavFixtureBuilder::info(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::vector<ListItem> listItems;
    for (const auto& [id, text] : items)
    {
        // Item texts are stored without a terminating zero; chunkBytes pads odd lengths by
        // default.
        listItems.push_back({id, bytesOf(text)});
    }
    return list("INFO", listItems);
}

WavFixtureBuilder& WavFixtureBuilder::bext(const BextFields& fields)
{
    return chunk("bext", bextPayload(fields));
}

WavFixtureBuilder& WavFixtureBuilder::sizeField(std::uint32_t value)
{
    if (chunks_.empty())
    {
        // With no chunk yet there is nothing to override, so the call is refused rather than
        // ignored.
        throw std::logic_error("sizeField needs a chunk to apply to");
    }
    chunks_.back().sizeField = value;
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::trailing(Bytes bytes)
{
    // These bytes follow the form and are counted in fullSize but not in formSize.
    trailing_.insert(trailing_.end(), bytes.begin(), bytes.end());
    return *this;
}

WavFixtureBuilder& WavFixtureBuilder::truncateTo(std::uint64_t fileSizeBytes)
{
    // fileSize takes the smaller of this and the full size, so a cut beyond the end has no effect.
    cutSize_ = fileSizeBytes;
    return *this;
}

std::uint64_t WavFixtureBuilder::formSize() const
{
    // Counts the form's 12-byte header, so the form's own size field is this minus the 8 bytes of
    // id and size.
    std::uint64_t size = formHeaderBytes;
    for (const Chunk& chunk : chunks_)
    {
        size += chunk.totalSize();
    }
    return size;
}

std::uint64_t WavFixtureBuilder::fullSize() const
{
    return formSize() + trailing_.size();
}

std::uint64_t WavFixtureBuilder::fileSize() const
{
    return cutSize_ ? std::min(*cutSize_, fullSize()) : fullSize();
}

std::uint64_t WavFixtureBuilder::headerOffset(std::size_t chunkIndex) const
{
    std::uint64_t offset = formHeaderBytes;
    // An index past the last chunk gives the offset just after the last chunk. For example, with a
    // 16-byte fmt chunk first, chunk 1's header is at 12 + 24 = 36 and its payload at 44.
    for (std::size_t index = 0; index < chunkIndex && index < chunks_.size(); ++index)
    {
        offset += chunks_[index].totalSize();
    }
    return offset;
}

std::uint64_t WavFixtureBuilder::payloadOffset(std::size_t chunkIndex) const
{
    return headerOffset(chunkIndex) + headerBytes;
}

Bytes WavFixtureBuilder::ds64Payload(const Ds64Fields& fields) const
{
    const Chunk* dataChunk = nullptr;
    const Chunk* fmtChunk = nullptr;
    for (const Chunk& chunk : chunks_)
    {
        // Only the first data chunk and the first fmt chunk are used.
        if (dataChunk == nullptr && chunk.kind == Kind::data)
        {
            dataChunk = &chunk;
        }
        if (fmtChunk == nullptr && chunk.id == "fmt ")
        {
            fmtChunk = &chunk;
        }
    }
    const std::uint64_t dataSize = fields.dataSize.value_or(dataChunk ? dataChunk->payloadSize() : 0);
    std::uint64_t sampleCount = 0;
    if (fields.sampleCount)
    {
        sampleCount = *fields.sampleCount;
    }
    else if (fmtChunk != nullptr && fmtChunk->payload.size() >= 14)
    {
        // blockAlign is read back from bytes 12 and 13 of the fmt payload, so a hand-made fmt
        // chunk shorter than 14 bytes yields a sample count of zero.
        const std::uint16_t blockAlign =
            static_cast<std::uint16_t>(fmtChunk->payload[12] | (fmtChunk->payload[13] << 8));
        // For example, 6000 data bytes with blockAlign 6 give 1000; a zero blockAlign gives 0
        // rather than dividing by zero.
        sampleCount = blockAlign != 0 ? dataSize / blockAlign : 0;
    }
    Bytes bytes(28 + 12 * static_cast<std::size_t>(fields.tableLength), 0);
    // The default riffSize leaves out only the 8 bytes of the form's id and size.
    putLittleEndian(bytes, 0, fields.riffSize.value_or(formSize() - headerBytes), 8);
    putLittleEndian(bytes, 8, dataSize, 8);
    putLittleEndian(bytes, 16, sampleCount, 8);
    putLittleEndian(bytes, 24, fields.tableLength, 4);
    return bytes;
}

std::vector<WavFixtureBuilder::Segment> WavFixtureBuilder::segments() const
{
    std::vector<Segment> segments(1);
    Bytes* bytes = &segments.back().bytes;

    appendCode(*bytes, formId_);
    const std::uint32_t naturalFormSize =
        form_ == Form::rf64 ? sizeUnknown32 : static_cast<std::uint32_t>(formSize() - headerBytes);
    appendLittleEndian(*bytes, formSizeField_.value_or(naturalFormSize), 4);
    appendCode(*bytes, formType_);

    for (const Chunk& chunk : chunks_)
    {
        std::uint32_t size = static_cast<std::uint32_t>(chunk.payloadSize()); // low 32 bits in RIFF form
        if (chunk.kind == Kind::data && form_ == Form::rf64)
        {
            size = sizeUnknown32;
        }
        appendCode(*bytes, chunk.id);
        appendLittleEndian(*bytes, chunk.sizeField.value_or(size), 4);
        // The ds64 values are computed here, after every chunk is known, and replace the
        // placeholder zeros.
        const Bytes payload = chunk.kind == Kind::ds64 ? ds64Payload(chunk.ds64) : chunk.payload;
        bytes->insert(bytes->end(), payload.begin(), payload.end());
        const bool padded = chunk.payloadSize() % 2 == 1 && chunk.pad == Pad::add;
        if (chunk.holeBytes > 0)
        {
            // The hole belongs to the segment that ends with this chunk's payload, and a new
            // segment starts after it, so any pad byte lands after the hole.
            segments.back().holeBytes = chunk.holeBytes;
            segments.emplace_back();
            bytes = &segments.back().bytes;
        }
        if (padded)
        {
            bytes->push_back(0);
        }
    }
    bytes->insert(bytes->end(), trailing_.begin(), trailing_.end());
    return segments;
}

Bytes WavFixtureBuilder::bytes() const
{
    Bytes file;
    for (const Segment& segment : segments())
    {
        file.insert(file.end(), segment.bytes.begin(), segment.bytes.end());
        // Each hole becomes zero bytes in memory, so this suits only small holes.
        file.resize(file.size() + segment.holeBytes, 0);
    }
    // Applies truncateTo by cutting the assembled bytes to fileSize.
    file.resize(fileSize());
    return file;
}

void WavFixtureBuilder::write(const std::string& path) const
{
    // O_TRUNC drops any earlier contents, so holes read back as zeros instead of stale data.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        throw std::runtime_error("cannot create fixture " + path + ": " + std::strerror(errno));
    }
    const std::uint64_t limit = fileSize();
    std::uint64_t offset = 0;
    bool ok = true;
    for (const Segment& segment : segments())
    {
        if (offset >= limit)
        {
            break;
        }
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(segment.bytes.size(), limit - offset));
        std::size_t written = 0;
        // pwrite may write less than asked, so it is repeated until the segment is done; a result
        // of zero or -1 ends the writing for good.
        while (ok && written < count)
        {
            const ssize_t result = ::pwrite(descriptor, segment.bytes.data() + written, count - written,
                                            static_cast<off_t>(offset + written));
            ok = result > 0;
            written += ok ? static_cast<std::size_t>(result) : 0;
        }
        // Skipping holeBytes without writing leaves them unallocated, and they read back as zeros.
        offset += segment.bytes.size() + segment.holeBytes;
    }
    // Extends the file over a trailing hole (and leaves holes unallocated).
    ok = ok && ::ftruncate(descriptor, static_cast<off_t>(limit)) == 0;
    // close runs before ok is tested, so the descriptor is closed even after a failed write.
    ok = ::close(descriptor) == 0 && ok;
    if (!ok)
    {
        throw std::runtime_error("cannot write fixture " + path);
    }
}
