/*
 * Converts the MD5 chunk's 16 payload bytes to hexadecimal text in md5StoredFields and back again,
 * with Write emitting the held payload.
 */
#include "Riff_WAVE_MD5_.h"

#include "ChunkExceptions.h"

void Riff_WAVE_MD5_::Read()
{
    Chunk_Global& global = *owner_;
    if (global.md5StoredFields && !global.md5StoredFields->valueOf("md5stored").empty())
    {
        throw exception_valid("2 MD5 chunks");
    }
    readPayload();
    UInt128 digest = 0;
    if (payload_.size() >= digestBytes)
    {
        // The bytes are walked from 15 down to 0, so payload byte 0 becomes the least significant
        // byte. For example, payload 01 02 ... 10 gives the text "100F0E...0201".
        for (std::size_t index = digestBytes; index-- > 0;)
        {
            digest = digest << 8 | payload_[index];
        }
    }
    Chunk_Fields& fields = global.md5StoredFields ? *global.md5StoredFields : global.md5StoredFields.emplace();
    fields["md5stored"] = Wide_Text::fromUInt128Hex(digest, 32);
}

void Riff_WAVE_MD5_::Modify()
{
    const Chunk_Global& global = *owner_;
    const std::u16string text = global.md5StoredFields ? global.md5StoredFields->valueOf("md5stored") : u"";
    // Without replaceStoredMd5, an empty value leaves the chunk as it was read.
    if (text.empty())
    {
        if (global.replaceStoredMd5)
        {
            markRemoved();
        }
        return;
    }
    UInt128 digest = Wide_Text::toHex128(text);
    std::vector<std::uint8_t> bytes(digestBytes);
    // The low byte is stored first, which reverses Read: the text "100F...01" gives payload 01 ...
    // 0F 10.
    for (std::uint8_t& byte : bytes)
    {
        byte = static_cast<std::uint8_t>(digest);
        digest >>= 8;
    }
    replacePayload(std::move(bytes));
    markModifiedAndResized();
}

void Riff_WAVE_MD5_::Write()
{
    writePayloadFromMemory();
}
