#pragma once

#include "Riff_Base.h"

// The axml chunk (EBU Tech 3285 supplement 5; files with an aXML chunk are read
// as axml and written back as axml): the whole payload is one XML text, held in
// axmlFields under "axml".
class Riff_WAVE_axml : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Stores the payload, cut at its first zero byte and decoded from UTF-8.
    // Throws "2 aXML chunks" for a second chunk.
    void Read() override;

    // The payload becomes the UTF-8 bytes of the value (no terminating zero);
    // an empty or absent value removes the chunk.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;
};
