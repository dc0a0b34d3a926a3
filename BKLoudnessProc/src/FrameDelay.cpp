#include "FrameDelay.h"

#include <algorithm>
#include <cstring>

namespace bkloudness {

void FrameDelay::prepare(int channels, int delayFrames, int maxFrames)
{
    delayFrames_ = delayFrames;
    pending_.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(delayFrames + maxFrames), 0.0f));
    reset();
}

void FrameDelay::reset() noexcept
{
    for (auto& channel : pending_)
        std::fill(channel.begin(), channel.end(), 0.0f);
}

void FrameDelay::process(const float* const* input, int frames, float* const* output) noexcept
{
    const auto delay = static_cast<size_t>(delayFrames_);
    const auto n = static_cast<size_t>(frames);
    for (size_t c = 0; c < pending_.size(); ++c) {
        float* line = pending_[c].data();
        if (n >= delay) {
            // The pending frames, then the input but its last `delay` frames, which become the
            // pending ones: every frame is copied once.
            std::memcpy(output[c], line, sizeof(float) * delay);
            std::memcpy(output[c] + delay, input[c], sizeof(float) * (n - delay));
            std::memcpy(line, input[c] + (n - delay), sizeof(float) * delay);
        } else {
            std::memcpy(line + delay, input[c], sizeof(float) * n);
            std::memcpy(output[c], line, sizeof(float) * n);
            std::memmove(line, line + n, sizeof(float) * delay);
        }
    }
}

} // namespace bkloudness
