// The host's side of an offline (AudioSuite) processor: the audio of the track it processes.
#pragma once

#include "AAXResult.h"

#include <cstdint>

namespace mivoaax {

// Implemented by the host; handed to the processor with IHostProcessor::Initialize and valid until
// Uninitialize. Called on the host's offline thread, from within the processor's operations.
class IHostProcessorDelegate {
public:
    // Fills `count` buffers with the source track's audio from sample position `location` on.
    // *frames: in, the frames wanted (every buffer holds at least that many); out, the frames
    // written. Past the ends of the track the host writes zeros. A host may answer another count,
    // or a failure code: the caller checks both.
    virtual Result GetAudio(float* const* buffers, std::int32_t count, std::int64_t location, std::int32_t* frames) = 0;

protected:
    ~IHostProcessorDelegate() = default;
};

} // namespace mivoaax
