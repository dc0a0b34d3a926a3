#pragma once

#include "Riff_Base.h"

// The iXML chunk of production metadata: the whole payload is one XML text,
// held in ixmlFields under "ixml".
class Riff_WAVE_iXML : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Stores the payload, cut at its first zero byte and decoded from UTF-8.
    // Throws "2 iXML chunks" for a second chunk.
    void Read() override;

    // The payload becomes the UTF-8 bytes of the value (no terminating zero);
    // an empty or absent value removes the chunk.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;
};
