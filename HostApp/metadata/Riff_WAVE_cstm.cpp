/*
 * Wraps a copied chunk so that it is always rewritten from its held payload.
 */
#include "Riff_WAVE_cstm.h"

Riff_WAVE_cstm::Riff_WAVE_cstm(const Riff_Base& source, Chunk_Global* owner)
    : Riff_Base(source, owner)
{
    markModifiedAndResized();
}

void Riff_WAVE_cstm::Read() {}

void Riff_WAVE_cstm::Modify()
{
    // Each call keeps the copy marked, even after other edits.
    markModifiedAndResized();
}

void Riff_WAVE_cstm::Write()
{
    writePayloadFromMemory();
}
