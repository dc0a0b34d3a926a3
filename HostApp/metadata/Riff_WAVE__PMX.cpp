/*
 * Maps the _PMX chunk to xmpFields under "xmp" through the shared text helpers.
 */
#include "Riff_WAVE__PMX.h"

void Riff_WAVE__PMX::Read()
{
    readWholeTextChunk(&Chunk_Global::xmpFields, "xmp", "2 XMP chunks");
}

void Riff_WAVE__PMX::Modify()
{
    modifyWholeTextChunk(&Chunk_Global::xmpFields, "xmp");
}

void Riff_WAVE__PMX::Write()
{
    writePayloadFromMemory();
}
