// The host's controller of one instance: the instance's audio format and the road of its packets
// to the render procedure's context record.
#pragma once

#include "AAXContext.h"
#include "AAXResult.h"
#include "AAXStemFormat.h"

#include <cstdint>

namespace mivoaax {

// Implemented by the host; handed to the instance with IEffectParameters::Initialize and valid
// until Uninitialize. Host threads (not the real-time thread).
class IController {
public:
    // The instance's sample rate in Hz.
    virtual Result GetSampleRate(double* sampleRateHz) = 0;
    // The stem format of the instance's inputs (its channel count in the low 16 bits).
    virtual Result GetInputStemFormat(StemFormat* format) = 0;
    // Copies sizeInBytes bytes of data into the private-data field `field` of the instance's
    // context record before a following render call. The data needs to live only for the call.
    virtual Result PostPacket(ContextField field, const void* data, std::uint32_t sizeInBytes) = 0;

protected:
    ~IController() = default;
};

} // namespace mivoaax
