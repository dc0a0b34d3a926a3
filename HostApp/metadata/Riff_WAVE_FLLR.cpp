#include "Riff_WAVE_FLLR.h"

Riff_WAVE_FLLR::Riff_WAVE_FLLR(Chunk_Global* owner, unsigned level, std::uint64_t payloadSizeBytes)
    : Riff_Base(owner)
{
    initialiseAsNew(level, 0, ChunkCodes::fllr);
    // The zeros are never held: a filler can be as long as the padding of a
    // file whose audio starts a gigabyte in.
    setPayloadSize(payloadSizeBytes);
}

void Riff_WAVE_FLLR::Read() {}

void Riff_WAVE_FLLR::Modify() {}

void Riff_WAVE_FLLR::Write()
{
    writeZeros(payloadSize());
}
