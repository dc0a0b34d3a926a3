// The programme's samples as the passes read them: a damaged one is silence.
#pragma once

#include "ProcessorFormat.h"

#include <vector>

namespace bkloudness {

// A faulty render or converter can leave damaged samples in a float programme: NaN or infinite
// ones, and finite garbage (an uninitialised buffer: 1e21, 5e19, 1e3). Fed on, one would poison
// every recursion and sum it reaches: an infinite sample drove the static gain and the limiter's
// envelope to silence for the rest of the pass, a NaN passed through the gain into the output, one
// of 1e21 overflowed the limiter's detector and left its gain at 0, one of 1e3 took the plan to
// its largest reduction. Each pass reads a sample that is not a number or lies beyond
// LoudnessLargestSample as 0 before anything else sees it, so the meters, the record behind the
// plan, the limiter's detector and its gain all take the programme as if it held silence there,
// and the sample is written out as 0.
class FiniteInput {
public:
    // Allocates copies for `channels` channels of calls of up to maxFrames frames; may throw
    // std::bad_alloc.
    void prepare(int channels, int maxFrames);

    // One call's channels with every damaged sample read as 0 (the caller's own channels where
    // they hold none), valid until the next read, and how many samples were damaged.
    struct Read {
        const float* const* channels;
        int damaged;
    };
    Read read(const float* const* channels, int frames) noexcept;

private:
    int channels_ = 0;
    std::vector<std::vector<float>> copies_;
    const float* pointers_[maxChannels] = {};
};

} // namespace bkloudness
