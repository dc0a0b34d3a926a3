#pragma once

#include "Riff_Base.h"

// The MD5 chunk: the MD5 digest of the audio payload, stored as a 128-bit
// little-endian number (payload byte 0 is the digest's last byte). Its value
// is held in md5StoredFields under "md5stored" as 32 upper-case hexadecimal
// digits in the digest's usual order, so that it compares as text with
// "md5generated".
class Riff_WAVE_MD5_ : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Stores the digest of the first 16 payload bytes (zero for a shorter
    // payload). Throws "2 MD5 chunks" when a digest was already read.
    void Read() override;

    // The payload becomes the 16 bytes of the digest text (exactly 32 digits,
    // else zero). An empty value removes the chunk with replaceStoredMd5 and
    // leaves it as it is without.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;

    static constexpr std::size_t digestBytes = 16;
};
