// TruePeakLimiter driven as the correction pass drives it, on its own: the tests that check the
// limiter model against the limiter, and what the limiter gives where the plan stops, share it.
#pragma once

#include "Ebur128Reference.h"
#include "LimiterProfile.h"
#include "TestSignals.h"
#include "TruePeakLimiter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bktest {

// TruePeakLimiter over the programme in one-second calls, flushed and aligned with the input.
inline Channels realLimiter(const Channels& input, int rate, int latencyFrames, double gainDb, double ceilingDbtp,
                              const bkloudness::LimiterProfile& profile)
{
    bkloudness::TruePeakLimiter limiter;
    limiter.prepare(rate, static_cast<int>(input.size()), rate, latencyFrames);
    limiter.start(bktest::dbToAmplitude(ceilingDbtp), profile);
    Channels padded = input;
    for (auto& channel : padded)
        channel.insert(channel.end(), static_cast<size_t>(latencyFrames), 0.0f);
    Channels output(input.size(), std::vector<float>(padded[0].size()));
    const auto total = static_cast<int64_t>(padded[0].size());
    std::vector<const float*> in(input.size());
    std::vector<float*> out(input.size());
    for (int64_t done = 0; done < total; done += rate) {
        const int n = static_cast<int>(std::min<int64_t>(rate, total - done));
        for (size_t c = 0; c < input.size(); ++c) {
            in[c] = padded[c].data() + done;
            out[c] = output[c].data() + done;
        }
        limiter.process(in.data(), n, static_cast<float>(bktest::dbToAmplitude(gainDb)), out.data());
    }
    for (auto& channel : output)
        channel.erase(channel.begin(), channel.begin() + latencyFrames);
    return output;
}

// The integrated loudness of realLimiter's output, as libebur128 reads it.
inline double realOutputLufs(const Channels& input, int rate, int latencyFrames, double gainDb, double ceilingDbtp,
                             const bkloudness::LimiterProfile& profile)
{
    return readWithEbur128(realLimiter(input, rate, latencyFrames, gainDb, ceilingDbtp, profile), rate).integratedLufs;
}

} // namespace bktest
