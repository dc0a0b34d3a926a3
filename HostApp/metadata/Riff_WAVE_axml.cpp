/*
 * Maps the axml chunk to axmlFields under "axml" through the shared text helpers.
 */
#include "Riff_WAVE_axml.h"

void Riff_WAVE_axml::Read()
{
    readWholeTextChunk(&Chunk_Global::axmlFields, "axml", "2 aXML chunks");
}

void Riff_WAVE_axml::Modify()
{
    modifyWholeTextChunk(&Chunk_Global::axmlFields, "axml");
}

void Riff_WAVE_axml::Write()
{
    writePayloadFromMemory();
}
