// Fixed delay of a multichannel stream.
#pragma once

#include <vector>

namespace bkloudness {

// Delays every channel by the same number of frames, starting from silence.
class FrameDelay {
public:
    // Allocates for calls of up to maxFrames frames.
    void prepare(int channels, int delayFrames, int maxFrames);

    void reset() noexcept;

    // Writes the input delayed by delayFrames to output; frames <= maxFrames.
    void process(const float* const* input, int frames, float* const* output) noexcept;

private:
    int delayFrames_ = 0;
    std::vector<std::vector<float>> pending_;   // the last delayFrames input frames of each channel
};

} // namespace bkloudness
