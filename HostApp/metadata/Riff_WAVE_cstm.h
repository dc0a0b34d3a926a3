#pragma once

#include "Riff_Base.h"

// A chunk carried over verbatim from another file's tree, with its subtree.
// Always written from memory.
class Riff_WAVE_cstm : public Riff_Base
{
public:
    // A deep copy of source into the tree of owner, marked modified and resized.
    Riff_WAVE_cstm(const Riff_Base& source, Chunk_Global* owner);

    // Nothing to parse: the payload came with the copy.
    void Read() override;
    // Marks the node modified and resized.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;
};
