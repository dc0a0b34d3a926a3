#pragma once

#include "Riff_Base.h"

// The data chunk: the audio payload. It is never loaded as a whole, never
// interpreted and never changed.
class Riff_WAVE_data : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Records where the audio lies (dataPlace), sized from ds64 when that knows
    // the size. With generateDataMd5 the payload is read in 64 KiB blocks and its
    // digest stored as "md5generated"; otherwise it is skipped unread.
    // Throws "2 data chunks" for a second chunk, "truncated" when the size from
    // ds64 passes the form or the file, exception_read when the audio cannot be
    // read, and exception_read_chunk "Problem during memory allocation" when no
    // block buffer can be had.
    void Read() override;

    // While the file is laid out around the audio (inPlaceAllowed), only marks
    // that everything written from now on belongs after the audio (afterData):
    // the audio is neither read nor written. Otherwise copies the audio from
    // the input file.
    void Write() override;

    // Bytes of audio read at a time for the digest.
    static constexpr std::size_t blockBytes = 65536;
};
