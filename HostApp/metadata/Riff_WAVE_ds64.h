#pragma once

#include "Riff_Base.h"

// The ds64 chunk of an RF64 file (EBU Tech 3306): the 64-bit sizes that do not
// fit the 32-bit size fields.
class Riff_WAVE_ds64 : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Loads the payload and stores riffSize, dataSize and sampleCount in
    // ds64Values (fields past a short payload read as 0). Throws "2 ds64
    // chunks" for a second chunk, "riffSize" for a riffSize below 4 and
    // "extended ds64 is not supported" for a table of chunk sizes.
    void Read() override;

    // Rebuilds the 28-byte payload from ds64Values, filling an unknown or zero
    // sampleCount from dataSize and the fmt chunk's block align.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;

    static constexpr std::size_t payloadBytes = 28; // three 64-bit sizes and a table length of 0
};
