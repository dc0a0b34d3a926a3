/*
 * Records where the audio payload lies and, on request, computes its MD5 digest block by block
 * without holding the whole payload. Writing either skips the audio for an in-place layout or
 * copies it from the input.
 */
#include "Riff_WAVE_data.h"

#include "ChunkExceptions.h"
#include "Md5.h"

#include <algorithm>
#include <new>

namespace
{
// 32 upper-case hexadecimal digits of a digest, its first byte first.
std::u16string digestText(const Md5Digest& digest)
{
    UInt128 value = 0;
    for (const std::uint8_t byte : digest)
    {
        // The first digest byte ends up most significant, so the text reads in digest order and
        // compares directly with "md5stored".
        value = value << 8 | byte;
    }
    return Wide_Text::fromUInt128Hex(value, 32);
}
} // namespace

void Riff_WAVE_data::Read()
{
    Chunk_Global& global = *owner_;
    if (global.dataPlace)
    {
        throw exception_valid("2 data chunks");
    }
    const std::uint64_t payloadStart = readPosition();
    // A known 64-bit size from ds64 replaces the size in the chunk header.
    if (global.ds64Values && global.ds64Values->dataSize != Ds64Values::unknown)
    {
        const std::uint64_t dataSize = global.ds64Values->dataSize;
        // The check subtracts instead of adding, so a huge dataSize cannot wrap around. For
        // example, with limit 1000 and start 44, a dataSize of 957 exceeds 956 and throws.
        if (payloadStart > limitOffset_ || dataSize > limitOffset_ - payloadStart)
        {
            throw exception_valid("truncated");
        }
        payloadSize_ = dataSize;
    }
    global.dataPlace = DataPlace{payloadStart, payloadSize_};

    if (!global.generateDataMd5)
    {
        return; // readChunk skips the audio with a seek
    }
    std::vector<std::uint8_t> block;
    try
    {
        // The buffer is at most one block long and is empty for empty audio; in that case the loop
        // never runs and the digest of no bytes is stored.
        block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(payloadSize_, blockBytes)));
    }
    catch (const std::bad_alloc&)
    {
        throw exception_read_chunk("Problem during memory allocation", code_);
    }
    Md5Context context;
    md5_init(context);
    for (std::uint64_t remaining = payloadSize_; remaining > 0;)
    {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, blockBytes));
        // Each block must arrive in full; a short read ends the digest with an exception instead
        // of hashing partial data.
        readExactly(block.data(), count);
        md5_update(context, block.data(), count);
        remaining -= count;
    }
    global.md5GeneratedFields.emplace()["md5generated"] = digestText(md5_final(context));
}

void Riff_WAVE_data::Write()
{
    if (owner_->inPlaceAllowed)
    {
        // Setting this flag tells later writes that they come after the audio, which stays where
        // it is in the file.
        owner_->afterData = true;
        return;
    }
    Riff_Base::Write();
}
