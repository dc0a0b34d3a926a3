#pragma once

#include "Riff_Base.h"

#include <cstdint>

// A filler chunk laid out by the writer to keep the audio at its offset or to
// leave room for later edits: an FLLR chunk of zero bytes.
class Riff_WAVE_FLLR : public Riff_Base
{
public:
    // A new filler at level with payloadSizeBytes zero bytes, marked modified and resized.
    Riff_WAVE_FLLR(Chunk_Global* owner, unsigned level, std::uint64_t payloadSizeBytes);

    // Nothing to parse or rebuild.
    void Read() override;
    void Modify() override;

    // Writes the zeros (held as a count where the writer lays out the head
    // and tail).
    void Write() override;
};
