#include "TruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace bkloudness {

namespace {

// Coarse stage: 16-tap half-sample interpolator. Kaiser beta 2 keeps its gain between 0.975 and
// 1.089 up to 0.45 of the sample rate; together with the 2x grid (a lobe's top can fall a quarter
// sample from the nearest grid point: cos(2 pi 0.45 / 4) = 0.76) it under-reads a lobe by at most
// 2.6 dB there.
constexpr int coarseTaps = 16;
constexpr double coarseBeta = 2.0;
// A coarse local maximum is refined when it reaches this fraction of the running peak (-6 dB),
// which leaves 3.4 dB for signals that combine several components near the band edge.
constexpr float candidateWindow = 0.5f;

// Fine stage: 48 taps with Kaiser beta 7.5, the beta that minimises the worst interpolation error
// up to 0.45 of the sample rate for this length (3e-4, i.e. 0.003 dB), tabulated at 1/64-sample
// steps; the hill climb ends on a parabola through three points 1/64 sample apart.
constexpr int fineTaps = 48;
constexpr double fineBeta = 7.5;
constexpr int finePhases = 64;
// The climb starts with steps of 1/8 sample and stays within one sample of its start.
constexpr int firstClimbStep = finePhases / 8;

// A lobe's climb starts within [k - 1, k + 1) of the scanned position k and may move one sample
// further either way; the fine kernel then reaches 23 samples back and 24 ahead. The coarse stage
// reaches 8 back (the half-sample value before k) and 8 ahead.
constexpr int historyBefore = 2 + fineTaps / 2 - 1 + 1;
constexpr int lookAhead = 2 + fineTaps / 2 + 1;
constexpr int scanBlock = 16;

int64_t floorDiv(int64_t a, int64_t b) noexcept
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

void TruePeakMeter::prepare(int maxFrames)
{
    fine_.prepare(fineTaps, finePhases, fineBeta);
    double sum = 0.0;
    double half[coarseTaps / 2];
    for (int j = 0; j < coarseTaps / 2; ++j) {
        // Tap j multiplies x[k - 7 + j] and, by symmetry, x[k + 8 - j]; its offset from k + 0.5 is j - 7.5.
        half[j] = PolyphaseKernel::windowedSinc(j - (coarseTaps / 2 - 1) - 0.5, coarseTaps, coarseBeta);
        sum += 2.0 * half[j];
    }
    for (int j = 0; j < coarseTaps / 2; ++j)
        coarse_[j] = static_cast<float>(half[j] / sum);
    buffer_.assign(static_cast<size_t>(historyBefore + fineTaps / 2 + lookAhead + maxFrames), 0.0f);
    tail_.assign(static_cast<size_t>(historyBefore + 2 * lookAhead + fineTaps + 2 * scanBlock), 0.0f);
    reset();
}

void TruePeakMeter::reset() noexcept
{
    // Scanning starts half a fine kernel before the first sample, where a loud start rings.
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    next_ = -fineTaps / 2;
    base_ = next_ - historyBefore;
    count_ = -base_;
    runningPeak_ = 0.0f;
    samplePeak_ = 0.0;
}

float TruePeakMeter::coarseHalfSample(const float* atK) const noexcept
{
    const float* x = atK - (coarseTaps / 2 - 1);
    float sum = 0.0f;
    for (int j = 0; j < coarseTaps / 2; ++j)
        sum += coarse_[j] * (x[j] + x[coarseTaps - 1 - j]);
    return sum;
}

void TruePeakMeter::process(const float* input, int frames) noexcept
{
    float* end = buffer_.data() + count_;
    std::memcpy(end, input, sizeof(float) * static_cast<size_t>(frames));
    float samplePeak = 0.0f;
    for (int i = 0; i < frames; ++i)
        samplePeak = std::max(samplePeak, std::abs(input[i]));
    samplePeak_ = std::max(samplePeak_, static_cast<double>(samplePeak));
    count_ += frames;

    const int64_t scanEnd = base_ + count_ - lookAhead;
    if (scanEnd > next_) {
        scan(buffer_.data(), base_, next_, scanEnd, runningPeak_);
        next_ = scanEnd;
    }
    const int64_t keepFrom = next_ - historyBefore;
    if (keepFrom > base_) {
        const int64_t shift = keepFrom - base_;
        std::memmove(buffer_.data(), buffer_.data() + shift, sizeof(float) * static_cast<size_t>(count_ - shift));
        base_ = keepFrom;
        count_ -= shift;
    }
}

double TruePeakMeter::truePeak() const noexcept
{
    // The positions not scanned yet lack look-ahead; scan them on a copy padded with silence,
    // through the last position where the reconstruction of the final samples is non-zero.
    const int64_t copyFrom = next_ - historyBefore;
    const auto copied = static_cast<size_t>(base_ + count_ - copyFrom);
    std::fill(tail_.begin(), tail_.end(), 0.0f);
    std::memcpy(tail_.data(), buffer_.data() + (copyFrom - base_), sizeof(float) * copied);
    const int64_t lastSample = base_ + count_ - 1;
    const int64_t end = lastSample + fineTaps / 2 + 1;
    float peak = runningPeak_;
    if (end > next_)
        scan(tail_.data(), copyFrom, next_, end, peak);
    return peak;
}

void TruePeakMeter::scan(const float* data, int64_t dataBase, int64_t first, int64_t end, float& runningPeak) const noexcept
{
    float halves[scanBlock + 1];
    for (int64_t blockStart = first; blockStart < end; blockStart += scanBlock) {
        const int n = static_cast<int>(std::min<int64_t>(scanBlock, end - blockStart));
        const float* x = data + (blockStart - dataBase);
        // halves[m] is the coarse value half a sample after x[m - 1].
        for (int m = 0; m <= n; ++m) {
            const float* w = x + m - 1 - (coarseTaps / 2 - 1);
            float sum = 0.0f;
            for (int j = 0; j < coarseTaps / 2; ++j)
                sum += coarse_[j] * (w[j] + w[coarseTaps - 1 - j]);
            halves[m] = sum;
        }
        float blockMax = 0.0f;
        for (int m = 0; m < n; ++m)
            blockMax = std::max(blockMax, std::max(std::abs(x[m]), std::abs(halves[m + 1])));
        if (!(blockMax > runningPeak * candidateWindow))
            continue;
        for (int m = 0; m < n; ++m) {
            const int64_t k = blockStart + m;
            // The sample x[k], between the half-sample values before and after it.
            {
                const float a = std::abs(halves[m]), b = std::abs(x[m]), c = std::abs(halves[m + 1]);
                if (b > runningPeak * candidateWindow && b >= a && b > c) {
                    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
                    const float peak = climbLobe(data, dataBase, static_cast<double>(k) + 0.5 * offset, x[m] < 0.0f ? -1.0f : 1.0f);
                    runningPeak = std::max(runningPeak, peak);
                }
            }
            // The half-sample value after x[k], between x[k] and x[k + 1].
            {
                const float a = std::abs(x[m]), b = std::abs(halves[m + 1]), c = std::abs(x[m + 1]);
                if (b > runningPeak * candidateWindow && b >= a && b > c) {
                    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
                    const float peak = climbLobe(data, dataBase, static_cast<double>(k) + 0.5 + 0.5 * offset,
                                                 halves[m + 1] < 0.0f ? -1.0f : 1.0f);
                    runningPeak = std::max(runningPeak, peak);
                }
            }
        }
    }
}

float TruePeakMeter::climbLobe(const float* data, int64_t dataBase, double position, float sign) const noexcept
{
    const auto startSample = static_cast<int64_t>(std::floor(position));
    int q = static_cast<int>(std::lround((position - static_cast<double>(startSample)) * finePhases));
    constexpr int lowest = -finePhases;
    constexpr int highest = 2 * finePhases;
    auto valueAt = [&](int phaseSteps) {
        const int64_t sample = startSample + floorDiv(phaseSteps, finePhases);
        const int phase = static_cast<int>(phaseSteps - (sample - startSample) * finePhases);
        return sign * fine_.interpolate(data + (sample - dataBase), phase);
    };
    constexpr float none = -std::numeric_limits<float>::infinity();
    float best = valueAt(q);
    for (int step = firstClimbStep; step >= 1;) {
        const float right = q + step <= highest ? valueAt(q + step) : none;
        if (right > best) {
            q += step;
            best = right;
            continue;
        }
        const float left = q - step >= lowest ? valueAt(q - step) : none;
        if (left > best) {
            q -= step;
            best = left;
            continue;
        }
        if (step == 1) {
            // Parabola through the top and its two neighbours 1/64 sample away.
            const float curvature = 2.0f * best - left - right;
            if (left != none && right != none && curvature > 0.0f)
                best += (right - left) * (right - left) / (8.0f * curvature);
            break;
        }
        step /= 2;
    }
    return std::max(best, 0.0f);
}

} // namespace bkloudness
