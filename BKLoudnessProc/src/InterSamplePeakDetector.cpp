#include "InterSamplePeakDetector.h"

#include <algorithm>
#include <cmath>

namespace bkloudness {

namespace {

// 32 taps: the longest kernel whose look-ahead (16 samples) leaves room for the limiter's attack
// inside the 29-sample latency at 44.1 kHz. Kaiser beta 3: see the class comment.
constexpr int kernelTaps = 32;
constexpr double kernelBeta = 3.0;
constexpr int oversampling = 8;

} // namespace

void InterSamplePeakDetector::prepare()
{
    kernel_.prepare(kernelTaps, oversampling, kernelBeta);
    float worst = 1.0f;
    for (int phase = 1; phase < oversampling; ++phase) {
        float sum = 0.0f;
        for (int j = 0; j < kernelTaps; ++j)
            sum += std::abs(kernel_.row(phase)[j]);
        worst = std::max(worst, sum);
    }
    // The parabola can add a little above the oversampled points; 10 % more keeps the bound safe
    // against it and against rounding.
    boundFactor_ = 1.1f * worst;
}

void InterSamplePeakDetector::accumulate(const float* atFirst, int count, float* peaks) const noexcept
{
    // values[i] is |reconstruction| at (first - 1) + i / oversampling, for i = oversampling - 1 ..
    // (count + 1) * oversampling + 1: the intervals' points and one either side for the parabolas.
    float values[(maxIntervals + 2) * oversampling + 1];
    const int last = (count + 1) * oversampling + 1;
    // Two points at a time: their sums run side by side.
    int i = oversampling - 1;
    for (; i + 1 <= last; i += 2) {
        float two[2];
        kernel_.interpolateTwo(atFirst - 1 + i / oversampling, i % oversampling, atFirst - 1 + (i + 1) / oversampling,
                               (i + 1) % oversampling, two);
        values[i] = std::abs(two[0]);
        values[i + 1] = std::abs(two[1]);
    }
    for (; i <= last; ++i)
        values[i] = std::abs(kernel_.interpolate(atFirst - 1 + i / oversampling, i % oversampling));
    for (int k = 0; k < count; ++k) {
        float peak = peaks[k];
        const int from = (k + 1) * oversampling;
        for (int i = from; i <= from + oversampling; ++i) {
            const float a = values[i - 1], b = values[i], c = values[i + 1];
            float estimate = b;
            const float curvature = 2.0f * b - a - c;
            if (b >= a && b >= c && curvature > 0.0f)
                estimate += (a - c) * (a - c) / (8.0f * curvature);
            peak = std::max(peak, estimate);
        }
        peaks[k] = peak;
    }
}

} // namespace bkloudness
