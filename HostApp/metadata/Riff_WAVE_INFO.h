#pragma once

#include "Riff_Base.h"

// The LIST chunk of type INFO: one item chunk per text (IART, INAM ...), whose
// values live in infoFields under the item ids.
class Riff_WAVE_INFO : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Reads the items, then drops filler items: an unchanged list is copied
    // whole, a rebuilt one holds only its texts. Throws "2 INFO chunks" for a
    // second list.
    void Read() override;

    // Creates the item for code when infoFields holds a non-empty value under
    // the code's text (upper case); returns its index, or the child count when
    // none was made.
    std::size_t Insert(ChunkCode code) override;
};
