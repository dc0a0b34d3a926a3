#pragma once

#include "Riff_Base.h"

// The _PMX chunk of XMP metadata: the whole payload is one XML text, held in
// xmpFields under "xmp".
class Riff_WAVE__PMX : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Stores the payload, cut at its first zero byte and decoded from UTF-8.
    // Throws "2 XMP chunks" for a second chunk.
    void Read() override;

    // The payload becomes the UTF-8 bytes of the value (no terminating zero);
    // an empty or absent value removes the chunk.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;
};
