#pragma once

#include "Riff_Base.h"

// The RIFF or RF64 form of type WAVE: the chunks of a WAV file.
class Riff_WAVE : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Reads the chunks of the form, each into the node class of its kind (a
    // plain Riff_Base for kinds the engine does not know), then drops the
    // fillers. A ds64 chunk gives the form its size. Refuses a second form:
    // "2 WAVE chunks".
    void Read() override;

    // Creates a LIST/INFO or bext chunk (after fmt, or at the end when there is
    // no fmt or metadataAfterData is set), or an MD5, _PMX, axml or iXML chunk
    // (at the end), from the field values at once. Returns the new index, or the
    // child count when the code is none of these or the new chunk has nothing to hold.
    std::size_t Insert(ChunkCode code) override;
};
