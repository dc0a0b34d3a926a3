/*
 * Handles the iXML chunk as one whole text in ixmlFields under "ixml", through the shared
 * whole-text helpers.
 */
#include "Riff_WAVE_iXML.h"

void Riff_WAVE_iXML::Read()
{
    readWholeTextChunk(&Chunk_Global::ixmlFields, "ixml", "2 iXML chunks");
}

void Riff_WAVE_iXML::Modify()
{
    modifyWholeTextChunk(&Chunk_Global::ixmlFields, "ixml");
}

void Riff_WAVE_iXML::Write()
{
    writePayloadFromMemory();
}
