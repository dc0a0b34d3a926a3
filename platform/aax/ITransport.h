// The host's transport as one instance sees it: tempo and whether it plays.
#pragma once

#include "AAXResult.h"

namespace mivoaax {

// Implemented by the host; handed to the instance with IEffectParameters::Initialize and valid
// until Uninitialize. May be asked on the real-time thread: the answers must not block.
class ITransport {
public:
    // The tempo at the play position, in beats per minute.
    virtual Result GetCurrentTempo(double* beatsPerMinute) = 0;
    virtual Result IsTransportPlaying(bool* playing) = 0;

protected:
    ~ITransport() = default;
};

} // namespace mivoaax
