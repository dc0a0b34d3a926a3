#include "Riff_Base.h"

#include "ChunkExceptions.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace
{
// A 32-bit size field that defers to the ds64 chunk of an RF64 file.
constexpr std::uint32_t sizeFromDs64 = 0xFFFFFFFF;

constexpr std::uint64_t containerHeaderBytes = 12; // id, size and list type
constexpr std::uint64_t listTypeBytes = 4;

// Whether the byte after an odd payload is where the next chunk's id begins
// rather than a pad byte: ids are made of letters and spaces (a letter from A to
// z in code order, as many writers that forget the pad byte are followed by one).
bool startsAnId(std::uint8_t byte)
{
    return (byte >= 'A' && byte <= 'z') || byte == ' ';
}
} // namespace

std::uint64_t Riff_Base::payloadEnd() const
{
    // The root's header offset is -8 with a header of 8 bytes; every other
    // offset is a place in the file, and each size was checked against the file.
    return static_cast<std::uint64_t>(headerOffset_ + static_cast<std::int64_t>(headerSize_)) + payloadSize_;
}

std::uint64_t Riff_Base::fileEnd() const
{
    const std::uint64_t size = owner_->inputFile.size();
    if (size == Plain_File::unknown)
    {
        throw exception_read();
    }
    return size;
}

std::uint64_t Riff_Base::readPosition() const
{
    const std::uint64_t position = owner_->inputFile.position();
    if (position == Plain_File::unknown)
    {
        throw exception_read();
    }
    return position;
}

void Riff_Base::seekTo(std::uint64_t offsetBytes) const
{
    if (!owner_->inputFile.seek(offsetBytes))
    {
        throw exception_read();
    }
}

void Riff_Base::readExactly(void* bytes, std::size_t countBytes) const
{
    auto* next = static_cast<std::uint8_t*>(bytes);
    while (countBytes > 0)
    {
        const std::optional<std::size_t> read = owner_->inputFile.read(next, countBytes);
        if (!read || *read == 0)
        {
            throw exception_read();
        }
        next += *read;
        countBytes -= *read;
    }
}

ChunkCode Riff_Base::readCode() const
{
    std::uint8_t bytes[4];
    readExactly(bytes, sizeof bytes);
    return static_cast<ChunkCode>(bytes[0]) << 24 | static_cast<ChunkCode>(bytes[1]) << 16 |
           static_cast<ChunkCode>(bytes[2]) << 8 | static_cast<ChunkCode>(bytes[3]);
}

void Riff_Base::readChunk(ChunkHeader& header)
{
    containerId_ = header.containerId;
    code_ = header.code;
    payloadSize_ = header.size;
    level_ = header.level;
    headerSize_ = containerId_ != 0 ? containerHeaderBytes : chunkHeaderBytes;
    headerOffset_ = static_cast<std::int64_t>(readPosition()) - static_cast<std::int64_t>(headerSize_);
    limitOffset_ = header.limitOffset;
    // A header whose size field must be rewritten (RF64) marks the node.
    modified_ = modified_ || header.modified;
    resized_ = resized_ || header.resized;

    Read();

    // The root is the file itself, with no header and no pad byte of its own.
    std::uint64_t padBytes = 0;
    const std::uint64_t end = payloadEnd();
    if (level_ > 0 && payloadSize_ % 2 == 1)
    {
        std::uint8_t next = 'A'; // the end of the file counts as a missing pad byte
        if (end < fileEnd())
        {
            seekTo(end);
            readExactly(&next, 1);
        }
        if (!startsAnId(next))
        {
            padBytes = 1;
        }
        else if (!owner_->allowPaddingCorrection)
        {
            throw exception_valid("padding");
        }
        else
        {
            owner_->paddingCorrected = true;
            markModifiedAndResized(); // rewritten with its pad byte on the next save
        }
    }
    header.modified = modified_;
    header.resized = resized_;

    seekTo(end + padBytes);
    if (end + padBytes >= fileEnd() && !owner_->waveFormRead)
    {
        throw exception_valid("no WAV header");
    }
}

bool Riff_Base::readHeader(ChunkHeader& header)
{
    Chunk_Global& global = *owner_;
    const std::uint64_t parentEnd = payloadEnd();
    const std::uint64_t fileSize = fileEnd();
    std::uint64_t position = readPosition();
    // Every comparison below is written as "size > end - position" with
    // position <= end, so that no size from the file can wrap the sum around.
    if (position > parentEnd || parentEnd - position < chunkHeaderBytes)
    {
        throw exception_valid("small");
    }
    if (position > fileSize || fileSize - position < chunkHeaderBytes)
    {
        throw exception_valid("truncated"); // a form of unknown size (RF64) that the file does not fill
    }

    header = ChunkHeader();
    header.headerOffset = static_cast<std::int64_t>(position);
    header.level = level_ + 1;
    header.limitOffset = std::min(parentEnd, fileSize);

    ChunkCode code = readCode();
    if (level_ == 0 && !global.ds64Values && code != ChunkCodes::riff && code != ChunkCodes::rf64)
    {
        throw exception_valid("no RIFF/RF64 header");
    }
    if (code == ChunkCodes::rf64)
    {
        global.isRf64 = true;
    }
    if (code == ChunkCodes::axmlUpperCase)
    {
        code = ChunkCodes::axml;
    }

    std::uint8_t sizeBytes[4];
    readExactly(sizeBytes, sizeof sizeBytes);
    std::uint32_t sizeField = static_cast<std::uint32_t>(sizeBytes[0]) | static_cast<std::uint32_t>(sizeBytes[1]) << 8 |
                              static_cast<std::uint32_t>(sizeBytes[2]) << 16 |
                              static_cast<std::uint32_t>(sizeBytes[3]) << 24;
    position += chunkHeaderBytes;
    std::uint64_t size = sizeField;

    const bool rf64Data = global.isRf64 && global.ds64Values && code == ChunkCodes::data;
    const std::uint64_t ds64DataSize = rf64Data ? global.ds64Values->dataSize : 0;
    if (rf64Data && header.level == 2 && ds64DataSize > sizeFromDs64 &&
        sizeField == static_cast<std::uint32_t>(ds64DataSize))
    {
        // Some writers put the low 32 bits of a size beyond 32 bits here; the
        // next save writes the field as RF64 wants it. Audio that fits 32 bits
        // has its own size there, which is what the writer writes too.
        sizeField = sizeFromDs64;
        header.modified = true;
        header.resized = true;
    }
    if (rf64Data && sizeField == sizeFromDs64)
    {
        size = global.ds64Values->dataSize;
    }

    // The RF64 form of unknown size is measured by its ds64 chunk instead
    // (checked when that is read).
    const bool formSizeFromDs64 = code == ChunkCodes::rf64 && sizeField == sizeFromDs64 && header.level == 1;
    if (!formSizeFromDs64 && (size > parentEnd - position || size > fileSize - position))
    {
        throw exception_valid("truncated");
    }

    if (code == ChunkCodes::list || code == ChunkCodes::riff || code == ChunkCodes::rf64)
    {
        if (parentEnd - position < listTypeBytes || size < listTypeBytes)
        {
            throw exception_valid("small");
        }
        header.containerId = code;
        header.code = readCode();
        size -= listTypeBytes;
    }
    else
    {
        header.code = code;
    }
    header.size = size;
    return true;
}

void Riff_Base::readPayload()
{
    const std::uint64_t remaining = cursor_ < payloadSize_ ? payloadSize_ - cursor_ : 0;
    const std::uint64_t position = readPosition();
    const std::uint64_t fileSize = fileEnd();
    if (position > fileSize || remaining > fileSize - position)
    {
        throw exception_valid("truncated");
    }
    try
    {
        payload_.assign(static_cast<std::size_t>(payloadSize_), 0);
    }
    catch (const std::bad_alloc&)
    {
        throw exception_read_chunk("non-audio data exceeds available memory", code_);
    }
    catch (const std::length_error&)
    {
        throw exception_read_chunk("non-audio data exceeds available memory", code_);
    }
    readExactly(payload_.data() + (payloadSize_ - remaining), static_cast<std::size_t>(remaining));
    cursor_ = 0;
}
