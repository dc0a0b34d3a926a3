#pragma once

#include "Riff_Base.h"

// The fmt chunk: the format of the audio. Read only; it is always written back
// unchanged.
class Riff_WAVE_fmt_ : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Loads the payload and stores its first 16 bytes in fmtValues (fields past
    // a short payload read as 0). Throws "2 fmt_ chunks" for a second chunk, and
    // "fmt_" for PCM whose byte rate does not match its other fields.
    void Read() override;
};
