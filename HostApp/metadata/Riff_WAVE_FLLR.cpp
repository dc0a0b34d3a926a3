#include "Riff_WAVE_FLLR.h"

Riff_WAVE_FLLR::Riff_WAVE_FLLR(Chunk_Global* owner, unsigned level, std::uint64_t payloadSizeBytes)
    : Riff_Base(owner)
{
    initialiseAsNew(level, 0, ChunkCodes::fllr);
    replacePayload(std::vector<std::uint8_t>(static_cast<std::size_t>(payloadSizeBytes), 0));
}

void Riff_WAVE_FLLR::Read() {}

void Riff_WAVE_FLLR::Modify() {}

void Riff_WAVE_FLLR::Write()
{
    writePayloadFromMemory();
}
