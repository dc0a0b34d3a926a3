#include "TruePeakMeter.h"

#include "MagnitudeSearch.h"
#include "VectorPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if BK_LOUDNESS_AVX2_PATH
#include <immintrin.h>
#endif

namespace bkloudness {

namespace {

// A local maximum of the coarse curve (HalfSampleInterpolator) is a candidate when it reaches this
// fraction of the running peak. Up to 0.45 of the rate the coarse curve under-reads a lobe by at
// most 2.6 dB, so -6 dB leaves room for signals that combine several components. Where much of the
// energy lies close to the Nyquist frequency the interpolator's gain at half a sample falls to
// -8 dB (0.49 of the rate) and the grid loses 3 dB more: -10.5 dB.
constexpr float candidateWindow = 0.5f;
constexpr float nearNyquistCandidateWindow = 0.3f;

// Cheap stage: 48 taps with Kaiser beta 7.5, the beta that minimises the worst interpolation error
// up to 0.45 of the sample rate for this length (3e-4, i.e. 0.003 dB), tabulated at 1/64-sample
// steps; the hill climb ends on a parabola through three points 1/64 sample apart.
constexpr int fineTaps = 48;
constexpr double fineBeta = 7.5;
constexpr int phases = 64;
// The climb starts with steps of 1/8 sample and stays within one sample of its start.
constexpr int firstClimbStep = phases / 8;
// How far a lobe's long reading can rise above its cheap one. Below 0.45 of the rate the two agree
// to 3e-4; clipped programme (hard-clipped noise, clipped masters) adds tails near the band edge,
// and so does a limiter's gain moving fast over near-band-edge content (21 kHz bursts in pink
// noise at 48 kHz, driven 24-40 dB into the limiter): there the long reading rose above 1.05 times
// the cheap one (the meter read 0.08 dB under an ideal reconstruction). 1.08 (0.67 dB) covers
// both: with it the meter read such material, limited 12-40 dB deep at 44.1-96 kHz, exactly as it
// does when every candidate is refined, as close to an ideal reconstruction as the long kernel
// allows (see below); 1.05 read 21 kHz bursts 0.08 dB lower, 1.1 no higher than 1.08. Where a
// good part of the energy lies close to the Nyquist frequency (tones at 0.47-0.49 of the rate near
// an abrupt edge, near-Nyquist bursts) the cheap kernel's gain falls by up to 8 dB and every
// candidate is refined. "A good part": at least highShareLimit of the block's energy by
// SteadyTone's measure (a pure tone at 0.465 of the rate and above; pink noise and the clipped
// programme of the tests stay below).
constexpr float cheapErrorBand = 1.08f;
constexpr double highShareLimit = 0.05;
// Where the block and its neighbours hold next to nothing close to the Nyquist frequency (under
// 1e-6 of their energy: tones up to 0.44 of the rate, programme low-passed below it), the cheap
// reading misses only what lies beyond its reach of 24 samples, the far tails of an abrupt edge;
// on the test programmes the long reading of such a lobe rose at most 0.7 % above the cheap one.
// 1.02 covers that, and spares the lobes of a tone near its abrupt ends (whose ringing sets a
// running peak up to 0.7 dB over the tone) a long climb each.
constexpr float quietEdgeErrorBand = 1.02f;
constexpr double quietEdgeShare = 1e-6;

// Refinement: 2048 taps, Kaiser beta 10: the transition band spans 0.4984 to 0.5016 of the rate
// (Kaiser's estimate for 100 dB of attenuation), so the reading is exact to 1e-5 up to 0.498.
// Shorter kernels lose the slowly decaying tails that content at the band edge adds up
// coherently: on hard-clipped noise 512 taps read up to 0.09 dB, 1024 taps 0.07 dB above an ideal
// reconstruction, 2048 taps 0.04 dB; an abruptly cut tone at 0.49 of the rate reads 0.13 dB low
// with 512 taps. Behind a limiter driven 12-40 dB, 2048 taps read clipped content (hard-clipped
// noise, clipped masters, 21 kHz bursts in pink noise) up to 0.04 dB and saturated pink noise up
// to 0.075 dB under an ideal reconstruction, and a tone alternating with full-band noise up to
// 0.08 dB above it.
constexpr int longTaps = 2048;
constexpr double longBeta = 10.0;
constexpr int longHalf = longTaps / 2;

// A steady block is left alone unless its fitted amplitude tops the running peak by this factor
// (0.009 dB), so a tone costs one long climb, not one per lobe.
constexpr double steadyTolerance = 1.001;

// A climb starts within [k - 1, k + 1) of the scanned position k and may move one sample further
// either way; the long kernel then reaches longHalf - 1 samples back and longHalf ahead. The fits
// of the blocks within steadyReachBlocks ahead read two samples past their block, and 30 before
// it (the near-Nyquist measure).
constexpr int historyBefore = 2 + longHalf + 30;
constexpr int lookAhead = TruePeakMeter::blockFrames + longHalf + 4;
static_assert(TruePeakMeter::steadyReachBlocks * TruePeakMeter::blockFrames >= longHalf);
static_assert((TruePeakMeter::steadyReachBlocks + 1) * TruePeakMeter::blockFrames + 2 <= lookAhead);
// The ring of fits holds the blocks from steadyReachBlocks behind the scanned one to
// steadyReachBlocks + 3 ahead of it.
static_assert(2 * TruePeakMeter::steadyReachBlocks + 4 <= 128);
// The scan starts where the long kernel first sees the first sample.
constexpr int64_t origin = -longHalf;
// read() scans the blocks without look-ahead, from fewer than lookAhead samples before the last
// through the long kernel's reach after it.
constexpr int maxTailBlocks = (lookAhead + longHalf) / TruePeakMeter::blockFrames + 2;
// A block's near-Nyquist share is read against the loudest point within a quarter of a second
// either side of it (NearNyquistShares): on noise that point is the passage's typical peak (a dB
// or two under the loudest of a minute), and a passage of a second or more between louder ones
// (speech between music, noise after a tone) is read against itself over most of its length. With
// half a second, the first half second of 1.5 s of white noise after a full-scale tone was read
// against the tone, and the rest gave too low a share: one of 16 such programmes still came out
// 0.1 dB over the threshold at 12 dB of limiting.
constexpr double sharePassageHalfSeconds = 0.25;

int64_t floorDiv(int64_t a, int64_t b) noexcept
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t blockStart(int64_t block) noexcept
{
    return origin + block * TruePeakMeter::blockFrames;
}

// The cheap reading's error band for the lobes of a block, from the fits of the block and its
// neighbours (the cheap kernel reaches 24 samples either way): narrow where they hold next to
// nothing near the Nyquist frequency, infinite where they hold much.
float errorBandFor(const ToneFit& before, const ToneFit& block, const ToneFit& after) noexcept
{
    const double share = std::max({before.highShare, block.highShare, after.highShare});
    if (share < quietEdgeShare)
        return quietEdgeErrorBand;
    return share < highShareLimit ? cheapErrorBand : std::numeric_limits<float>::infinity();
}

// The local maxima of a block's coarse curve that top the window, one bit per position m < n
// (n <= 32): in `samples` where |x[m]| > window, |x[m]| >= |halves[m]| and |x[m]| > |halves[m + 1]|;
// in `halves` where the half-sample point after x[m] does the same between its samples:
// |halves[m + 1]| > window, >= |x[m]|, > |x[m + 1]|. A NaN anywhere is no maximum. For a whole
// block (n = 32), `largest` is the largest of |x[0 .. 31]| and |halves[0 .. 32]|: the block's
// loudest point on the coarse curve, taken in the same pass.
struct CoarseTops {
    uint32_t samples = 0;
    uint32_t halves = 0;
    float largest = 0.0f;
};
static_assert(TruePeakMeter::blockFrames == 32, "one bit per position of a block, whole vectors of positions");

// Reads x[0 .. 32] and halves[0 .. 32] whatever n is. The half-sample points were just stored, a
// vector at a time from halves[0]: each is read back exactly as it was stored and halves[m + 1 ..]
// formed in registers, since a load that straddles two recent stores waits until they reach the
// cache.
CoarseTops coarseTops(const float* x, const float* halves, int n, float window) noexcept
{
    CoarseTops tops;
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 w = _mm_set1_ps(window);
    __m128 h = _mm_and_ps(_mm_loadu_ps(halves), magnitude);
    __m128 largest = h;
    for (int m = 0; m < TruePeakMeter::blockFrames; m += 4) {
        const __m128 next = _mm_and_ps(m + 4 < TruePeakMeter::blockFrames ? _mm_loadu_ps(halves + m + 4) : _mm_load_ss(halves + m + 4), magnitude);
        // halves[m + 1 .. m + 4]: the last three of h, then the first of next.
        const __m128 hAfter = _mm_shuffle_ps(_mm_move_ss(h, next), _mm_move_ss(h, next), _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 s = _mm_and_ps(_mm_loadu_ps(x + m), magnitude);
        const __m128 sAfter = _mm_and_ps(_mm_loadu_ps(x + m + 1), magnitude);
        const __m128 sampleTop = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(s, w), _mm_cmpge_ps(s, h)), _mm_cmpgt_ps(s, hAfter));
        const __m128 halfTop = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(hAfter, w), _mm_cmpge_ps(hAfter, s)), _mm_cmpgt_ps(hAfter, sAfter));
        tops.samples |= static_cast<uint32_t>(_mm_movemask_ps(sampleTop)) << m;
        tops.halves |= static_cast<uint32_t>(_mm_movemask_ps(halfTop)) << m;
        largest = _mm_max_ps(largest, _mm_max_ps(s, hAfter));
        h = next;
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, largest);
    tops.largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#else
    for (int m = 0; m < TruePeakMeter::blockFrames; ++m) {
        const float s = std::abs(x[m]), sAfter = std::abs(x[m + 1]);
        const float h = std::abs(halves[m]), hAfter = std::abs(halves[m + 1]);
        if (s > window && s >= h && s > hAfter)
            tops.samples |= 1u << m;
        if (hAfter > window && hAfter >= s && hAfter > sAfter)
            tops.halves |= 1u << m;
        tops.largest = std::max(tops.largest, std::max(s, m == 0 ? std::max(h, hAfter) : hAfter));
    }
#endif
    const uint32_t kept = n < 32 ? (1u << n) - 1u : ~0u;
    tops.samples &= kept;
    tops.halves &= kept;
    return tops;
}

#if BK_LOUDNESS_AVX2_PATH
// The same eight positions at a time.
BK_LOUDNESS_AVX2_TARGET CoarseTops coarseTopsAvx2(const float* x, const float* halves, int n, float window) noexcept
{
    CoarseTops tops;
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 w = _mm256_set1_ps(window);
    // Moves each lane to the one below it, lane 0 to the top.
    const __m256i down = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    __m256 h = _mm256_and_ps(_mm256_loadu_ps(halves), magnitude);
    __m256 largest = h;
    for (int m = 0; m < TruePeakMeter::blockFrames; m += 8) {
        const __m256 next = _mm256_and_ps(m + 8 < TruePeakMeter::blockFrames ? _mm256_loadu_ps(halves + m + 8) : _mm256_broadcast_ss(halves + m + 8), magnitude);
        // halves[m + 1 .. m + 8]: the last seven of h, then the first of next.
        const __m256 hAfter = _mm256_permutevar8x32_ps(_mm256_blend_ps(h, next, 0x01), down);
        const __m256 s = _mm256_and_ps(_mm256_loadu_ps(x + m), magnitude);
        const __m256 sAfter = _mm256_and_ps(_mm256_loadu_ps(x + m + 1), magnitude);
        const __m256 sampleTop = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(s, w, _CMP_GT_OQ), _mm256_cmp_ps(s, h, _CMP_GE_OQ)),
                                               _mm256_cmp_ps(s, hAfter, _CMP_GT_OQ));
        const __m256 halfTop = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(hAfter, w, _CMP_GT_OQ), _mm256_cmp_ps(hAfter, s, _CMP_GE_OQ)),
                                             _mm256_cmp_ps(hAfter, sAfter, _CMP_GT_OQ));
        tops.samples |= static_cast<uint32_t>(_mm256_movemask_ps(sampleTop)) << m;
        tops.halves |= static_cast<uint32_t>(_mm256_movemask_ps(halfTop)) << m;
        largest = _mm256_max_ps(largest, _mm256_max_ps(s, hAfter));
        h = next;
    }
    const __m128 half = _mm_max_ps(_mm256_castps256_ps128(largest), _mm256_extractf128_ps(largest, 1));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, half);
    tops.largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    const uint32_t kept = n < 32 ? (1u << n) - 1u : ~0u;
    tops.samples &= kept;
    tops.halves &= kept;
    return tops;
}
#endif

CoarseTops findCoarseTops(const float* x, const float* halves, int n, float window) noexcept
{
#if BK_LOUDNESS_AVX2_PATH
    if (vectorPath() == VectorPath::Avx2)
        return coarseTopsAvx2(x, halves, n, window);
#endif
    return coarseTops(x, halves, n, window);
}

const PolyphaseKernel& longKernel()
{
    static const PolyphaseKernel kernel = [] {
        PolyphaseKernel k;
        k.prepare(longTaps, phases, longBeta);
        return k;
    }();
    return kernel;
}

} // namespace

void TruePeakMeter::prepare(int maxFrames, double sampleRateHz)
{
    shares_.prepare(static_cast<int>(std::lround(sharePassageHalfSeconds * sampleRateHz / blockFrames)), maxTailBlocks);
    fine_.prepare(fineTaps, phases, fineBeta);
    detector_.prepare();
    long_ = &longKernel();
    coarse_.prepare();
    buffer_.assign(static_cast<size_t>(historyBefore + lookAhead + 2 * blockFrames + maxFrames), 0.0f);
    tail_.assign(static_cast<size_t>(historyBefore + 2 * lookAhead + longTaps + 4 * blockFrames), 0.0f);
    reset();
}

void TruePeakMeter::reset() noexcept
{
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    nextBlock_ = 0;
    nextFit_ = 0;
    fits_.fill(ToneFit{});
    steadyCosines_.fill(std::numeric_limits<double>::quiet_NaN());
    base_ = origin - historyBefore;
    count_ = -base_;
    running_ = {};
    shares_.reset();
    samplePeak_ = 0.0;
    work_ = {};
    cachedFrames_ = -1;
    cached_ = {};
}

void TruePeakMeter::process(const float* input, int frames) noexcept
{
    std::memcpy(buffer_.data() + count_, input, sizeof(float) * static_cast<size_t>(frames));
    samplePeak_ = std::max(samplePeak_, static_cast<double>(largestMagnitude(input, frames)));
    count_ += frames;
    cachedFrames_ = -1;

    const int64_t availableEnd = base_ + count_;
    while (blockStart(nextBlock_) + lookAhead <= availableEnd) {
        fitBlocks(availableEnd);
        const int64_t first = blockStart(nextBlock_);
        const float band = errorBandFor(fits_[static_cast<size_t>((nextBlock_ + fits_.size() - 1) % fits_.size())],
                                        fits_[static_cast<size_t>(nextBlock_ % fits_.size())],
                                        fits_[static_cast<size_t>((nextBlock_ + 1) % fits_.size())]);
        const ToneFit& fit = fits_[static_cast<size_t>(nextBlock_ % fits_.size())];
        const double level = std::sqrt(fit.highShare * fit.energy / blockFrames);
        running_.nearNyquistLevel = std::max(running_.nearNyquistLevel, level);
        const float largest = scanBlock(buffer_.data(), base_, first, first + blockFrames, steadyPeakOf(nextBlock_), band, running_, work_);
        shares_.add(static_cast<float>(level), largest);
        ++nextBlock_;
    }
    const int64_t keepFrom = blockStart(nextBlock_) - historyBefore;
    if (keepFrom > base_) {
        const int64_t shift = keepFrom - base_;
        std::memmove(buffer_.data(), buffer_.data() + shift, sizeof(float) * static_cast<size_t>(count_ - shift));
        base_ = keepFrom;
        count_ -= shift;
    }
}

void TruePeakMeter::fitBlocks(int64_t availableEnd) noexcept
{
    // Fits run ahead of the scan by the steady reach (up to three blocks more, as they are fitted
    // several at once, side by side in vector lanes); each reads two samples past its block.
    auto available = [&](int64_t block) { return blockStart(block) + blockFrames + 2 <= availableEnd; };
    auto slot = [&](int64_t block) -> ToneFit& { return fits_[static_cast<size_t>(block % fits_.size())]; };
    while (nextFit_ <= nextBlock_ + steadyReachBlocks && available(nextFit_)) {
        const float* at = buffer_.data() + (blockStart(nextFit_) - base_);
        const int count = available(nextFit_ + 3) ? 4 : available(nextFit_ + 1) ? 2 : 1;
        ToneFit fits[4];
        if (count == 4) {
            const float* blocks[4] = {at, at + blockFrames, at + 2 * blockFrames, at + 3 * blockFrames};
            fitFourTones(blocks, blockFrames, fits);
        } else if (count == 2) {
            fitTones(at, at + blockFrames, blockFrames, fits);
        } else {
            fits[0] = fitTone(at, blockFrames);
        }
        for (int b = 0; b < count; ++b) {
            slot(nextFit_ + b) = fits[b];
            steadyCosines_[static_cast<size_t>((nextFit_ + b) % steadyCosines_.size())] =
                fits[b].steady ? fits[b].cosine : std::numeric_limits<double>::quiet_NaN();
        }
        nextFit_ += count;
    }
}

double TruePeakMeter::steadyPeakOf(int64_t block) const noexcept
{
    // A steady block stands for its lobes only when every block within the long kernel's reach
    // fits the same tone: then the reconstruction over the block is that tone's.
    if (block < steadyReachBlocks)
        return -1.0;
    const ToneFit& centre = fits_[static_cast<size_t>(block % fits_.size())];
    if (!centre.steady)
        return -1.0;
    // Frequencies agreeing to 1e-4 of sin w keep the fitted amplitudes within 1e-4 of each other.
    // The window's fits lie in the ring in at most two runs; a tone passes all of them, so they
    // are compared without an early end, a vector at a time.
    const double tolerance = 1e-4 * (1.0 - centre.cosine * centre.cosine);
    const size_t ring = steadyCosines_.size();
    const size_t first = static_cast<size_t>(block - steadyReachBlocks) % ring;
    const size_t count = 2 * steadyReachBlocks + 1;
    const size_t firstRun = std::min(count, ring - first);
    int disagreeing = 0;
    for (size_t k = first; k < first + firstRun; ++k)
        disagreeing += !(std::abs(steadyCosines_[k] - centre.cosine) <= tolerance);   // NaN: not steady
    for (size_t k = 0; k < count - firstRun; ++k)
        disagreeing += !(std::abs(steadyCosines_[k] - centre.cosine) <= tolerance);
    if (disagreeing != 0)
        return -1.0;
    return std::sqrt(centre.peakSquared);
}

const TruePeakMeter::Reading& TruePeakMeter::read() const noexcept
{
    // The blocks not scanned yet lack look-ahead; scan them on a copy padded with silence, through
    // the last position where the reconstruction of the final samples is non-zero, without the
    // steady-tone shortcut (which needs the blocks ahead).
    const int64_t lastSample = base_ + count_ - 1;
    if (cachedFrames_ == lastSample)
        return cached_;
    const int64_t copyFrom = blockStart(nextBlock_) - historyBefore;
    const auto copied = static_cast<size_t>(base_ + count_ - copyFrom);
    std::fill(tail_.begin(), tail_.end(), 0.0f);
    std::memcpy(tail_.data(), buffer_.data() + (copyFrom - base_), sizeof(float) * copied);
    const int64_t end = std::max<int64_t>(lastSample + longHalf + 1, 0);
    Reading reading = running_;
    Work work = work_;
    float tailLevels[maxTailBlocks];
    float tailLargest[maxTailBlocks];
    int tailBlocks = 0;
    for (int64_t first = blockStart(nextBlock_); first < end; first += blockFrames) {
        const float* at = tail_.data() + (first - copyFrom);
        const ToneFit fit = fitTone(at, blockFrames);
        const double level = std::sqrt(fit.highShare * fit.energy / blockFrames);
        reading.nearNyquistLevel = std::max(reading.nearNyquistLevel, level);
        const float band = errorBandFor(fitTone(at - blockFrames, blockFrames), fit, fitTone(at + blockFrames, blockFrames));
        const float largest = scanBlock(tail_.data(), copyFrom, first, std::min<int64_t>(first + blockFrames, end), -1.0, band, reading, work);
        if (tailBlocks < maxTailBlocks) {
            tailLevels[tailBlocks] = static_cast<float>(level);
            tailLargest[tailBlocks++] = largest;
        }
    }
    // The shares are read against the coarse curve's loudest points, which fall short of the true
    // peak on clipped and near-band-edge content; scaled by that shortfall, the loudest passage is
    // read against the programme's true peak as nearNyquistLevel is, the scale the programme
    // margin was measured on.
    reading.nearNyquistShares = shares_.read(tailLevels, tailLargest, tailBlocks);
    float coarseLoudest = shares_.loudest();
    for (int b = 0; b < tailBlocks; ++b)
        coarseLoudest = std::max(coarseLoudest, tailLargest[b]);
    if (reading.truePeak > coarseLoudest && coarseLoudest > 0.0f)
        for (float& share : reading.nearNyquistShares)
            share *= coarseLoudest / reading.truePeak;
    cachedFrames_ = lastSample;
    cached_ = reading;
    return cached_;
}

float TruePeakMeter::scanBlock(const float* data, int64_t dataBase, int64_t first, int64_t end, double steadyPeak,
                               float errorBand, Reading& reading, Work& work) const noexcept
{
    const float& runningPeak = reading.truePeak;
    const bool steady = steadyPeak >= 0.0;
    if (steady) {
        ++work.steadyBlocks;
        if (steadyPeak <= runningPeak * steadyTolerance)
            return static_cast<float>(steadyPeak);
    }
    const int n = static_cast<int>(end - first);
    const float* x = data + (first - dataBase);
    // halves[m] is the coarse value half a sample after x[m - 1], for m = 0 .. 32 and, to fill
    // whole vectors rather than work out the last point alone, up to 39 (not used). Past the
    // block's end (its last blocks, in read()) the points do not count; the samples they read are
    // there all the same.
    float halves[blockFrames + 8];
    coarse_.afterEach(x - 1, blockFrames + 8, halves);
    const float window = steady ? 0.0f : runningPeak * (std::isinf(errorBand) ? nearNyquistCandidateWindow : candidateWindow);
    // Most points of the curve are no local maximum above the window: finding those that are with
    // compares over whole vectors leaves the loop below to visit only the candidates.
    const CoarseTops tops = findCoarseTops(x, halves, n, window);
    // The block's loudest point on the coarse curve (its samples and the half-sample points
    // between and around them), or a steady block's fitted amplitude; a block cut short (the
    // programme's end, in read()) counts only its own points.
    const float coarseLargest = steady          ? static_cast<float>(steadyPeak)
                                : n == blockFrames ? tops.largest
                                                   : std::max(largestMagnitude(x, n), largestMagnitude(halves, n + 1));
    if ((tops.samples | tops.halves) == 0)
        return coarseLargest;

    // Candidates: every local maximum of the coarse curve, at a sample or at a half-sample point.
    // A steady block climbs only its highest one.
    double bestPosition = 0.0;
    float bestValue = -1.0f, bestSign = 1.0f;
    auto consider = [&](float a, float b, float c, double at, float signed_) {
        const double position = at + 0.5 * (0.5 * (a - c) / (a - 2.0 * b + c));
        const float sign = signed_ < 0.0f ? -1.0f : 1.0f;
        if (steady) {
            if (b > bestValue) {
                bestValue = b;
                bestPosition = position;
                bestSign = sign;
            }
            return;
        }
        ++work.cheapClimbs;
        const Lobe lobe = climbCheap(data, dataBase, position, sign);
        if (lobe.value * errorBand > runningPeak)
            refine(data, dataBase, lobe, sign, reading, work);
    };
    // In the curve's order: a sample, then the half-sample point after it.
    for (uint32_t candidates = tops.samples | tops.halves; candidates != 0; candidates &= candidates - 1) {
        const int m = std::countr_zero(candidates);
        const auto k = static_cast<double>(first + m);
        if ((tops.samples >> m) & 1u)
            consider(std::abs(halves[m]), std::abs(x[m]), std::abs(halves[m + 1]), k, x[m]);
        if ((tops.halves >> m) & 1u)
            consider(std::abs(x[m]), std::abs(halves[m + 1]), std::abs(x[m + 1]), k + 0.5, halves[m + 1]);
    }
    if (steady && bestValue >= 0.0f) {
        ++work.cheapClimbs;
        refine(data, dataBase, climbCheap(data, dataBase, bestPosition, bestSign), bestSign, reading, work);
    }
    return coarseLargest;
}

void TruePeakMeter::refine(const float* data, int64_t dataBase, const Lobe& lobe, float sign, Reading& reading, Work& work) const noexcept
{
    ++work.longClimbs;
    const float value = climbLong(data, dataBase, lobe, sign);
    if (value > reading.truePeak) {
        reading.truePeak = value;
        // The detector's estimate of the intervals around the lobe's top (which lies within one
        // sample of lobe.sample + 1 after the climbs).
        float peaks[4] = {};
        detector_.accumulate(data + (lobe.sample - 1 - dataBase), 4, peaks);
        const float estimate = std::max({peaks[0], peaks[1], peaks[2], peaks[3]});
        reading.detectorShortfall = estimate > 0.0f ? std::max(1.0f, value / estimate) : 1.0f;
    }
}

namespace {

// Hill climb on a reconstruction tabulated at 1/phases steps, from phase step q (relative to the
// lobe's sample); valueAt(q) gives the signed value there, valuesAt(q0, q1, out) the two values at
// q0 and q1 exactly as valueAt gives them. Returns the top, refined by a parabola.
//
// The climb moves in steps of firstStep until the top lies between its two neighbours, then jumps
// to the vertex of the parabola through the three (within one step of the top at 1/64 sample for
// a lobe that is smooth on that scale) and climbs on in steps of 1/64 sample. Points are read two
// at a time where two are needed (two sums side by side take little longer than one), and a point
// read is not read again.
template <class ValueAt, class ValuesAt>
float climb(int& q, int firstStep, ValueAt valueAt, ValuesAt valuesAt) noexcept
{
    constexpr int lowest = -phases;
    constexpr int highest = 2 * phases;
    constexpr float none = -std::numeric_limits<float>::infinity();
    // The points read so far; a climb reads about six, the oldest give way beyond eight.
    struct Point {
        int at;
        float value;
    };
    std::array<Point, 8> points{};
    size_t stored = 0;
    auto known = [&](int at, float& value) {
        for (size_t k = 0; k < std::min(stored, points.size()); ++k) {
            if (points[k].at == at) {
                value = points[k].value;
                return true;
            }
        }
        return false;
    };
    auto inRange = [](int at) { return at >= lowest && at <= highest; };
    // The value at a point, none outside the climb's range; read unless known.
    auto valueOf = [&](int at) {
        float value = none;
        if (inRange(at) && !known(at, value)) {
            value = valueAt(at);
            points[stored++ % points.size()] = {at, value};
        }
        return value;
    };
    // The same for two points, read side by side where both are new.
    auto valuesOf = [&](int a, int b, float& va, float& vb) {
        if (a != b && inRange(a) && inRange(b) && !known(a, va) && !known(b, vb)) {
            float two[2];
            valuesAt(a, b, two);
            va = two[0];
            vb = two[1];
            points[stored++ % points.size()] = {a, va};
            points[stored++ % points.size()] = {b, vb};
        } else {
            va = valueOf(a);
            vb = valueOf(b);
        }
    };
    float best = none, left = none, right = none;
    // Climbs in steps of `step` from q, whose neighbours are known, until neither is higher.
    auto ascend = [&](int step) {
        for (;;) {
            if (right > best) {
                left = best;
                best = right;
                q += step;
                right = valueOf(q + step);
            } else if (left > best) {
                right = best;
                best = left;
                q -= step;
                left = valueOf(q - step);
            } else {
                return;
            }
        }
    };
    valuesOf(q, q + firstStep, best, right);
    left = valueOf(q - firstStep);
    ascend(firstStep);
    if (firstStep > 1) {
        // The parabola's vertex lies within half a step of q; at the range's end climb on from q.
        const float curvature = 2.0f * best - left - right;
        int p = q;
        if (left != none && right != none && curvature > 0.0f)
            p = q + static_cast<int>(std::lround(0.5f * static_cast<float>(firstStep) * (right - left) / curvature));
        p = std::clamp(p, std::max(q - firstStep + 1, lowest), std::min(q + firstStep - 1, highest));
        // p and its neighbours; of those not read yet, two side by side.
        float value[3] = {none, none, none};
        int fresh[3] = {};
        int count = 0;
        for (int k = 0; k < 3; ++k)
            if (!known(p - 1 + k, value[k]))
                fresh[count++] = k;
        if (count >= 2)
            valuesOf(p - 1 + fresh[0], p - 1 + fresh[1], value[fresh[0]], value[fresh[1]]);
        if (count % 2 == 1)
            value[fresh[count - 1]] = valueOf(p - 1 + fresh[count - 1]);
        left = value[0];
        best = value[1];
        right = value[2];
        q = p;
        ascend(1);
    }
    // Parabola through the top and its two neighbours 1/64 sample away.
    const float curvature = 2.0f * best - left - right;
    if (left != none && right != none && curvature > 0.0f)
        best += (right - left) * (right - left) / (8.0f * curvature);
    return std::max(best, 0.0f);
}

} // namespace

TruePeakMeter::Lobe TruePeakMeter::climbCheap(const float* data, int64_t dataBase, double position, float sign) const noexcept
{
    Lobe lobe;
    lobe.sample = static_cast<int64_t>(std::floor(position));
    int q = static_cast<int>(std::lround((position - static_cast<double>(lobe.sample)) * phases));
    // The sample at or before phase step q of the lobe's sample, and the phase after it.
    auto at = [&](int phaseSteps, int& phase) {
        const int64_t sample = lobe.sample + floorDiv(phaseSteps, phases);
        phase = static_cast<int>(phaseSteps - (sample - lobe.sample) * phases);
        return data + (sample - dataBase);
    };
    lobe.value = climb(
        q, firstClimbStep,
        [&](int phaseSteps) {
            int phase = 0;
            const float* x = at(phaseSteps, phase);
            return sign * fine_.interpolate(x, phase);
        },
        [&](int q0, int q1, float out[2]) {
            int phase0 = 0, phase1 = 0;
            const float* x0 = at(q0, phase0);
            const float* x1 = at(q1, phase1);
            fine_.interpolateTwo(x0, phase0, x1, phase1, out);
            out[0] *= sign;
            out[1] *= sign;
        });
    lobe.phaseSteps = q;
    return lobe;
}

float TruePeakMeter::climbLong(const float* data, int64_t dataBase, const Lobe& start, float sign) const noexcept
{
    // The long reading's top lies close to the cheap one: start with steps of 1/32 sample.
    int q = start.phaseSteps;
    auto at = [&](int phaseSteps, int& phase) {
        const int64_t sample = start.sample + floorDiv(phaseSteps, phases);
        phase = static_cast<int>(phaseSteps - (sample - start.sample) * phases);
        return data + (sample - dataBase);
    };
    return climb(
        q, phases / 32,
        [&](int phaseSteps) {
            int phase = 0;
            const float* x = at(phaseSteps, phase);
            return sign * long_->interpolateLong(x, phase);
        },
        [&](int q0, int q1, float out[2]) {
            int phase0 = 0, phase1 = 0;
            const float* x0 = at(q0, phase0);
            const float* x1 = at(q1, phase1);
            long_->interpolateLongTwo(x0, phase0, x1, phase1, out);
            out[0] *= sign;
            out[1] *= sign;
        });
}

} // namespace bkloudness
