// True-peak meter for one channel.
#pragma once

#include "HalfSampleInterpolator.h"
#include "InterSamplePeakDetector.h"
#include "NearNyquistShares.h"
#include "PolyphaseKernel.h"
#include "SteadyTone.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bkloudness {

// Finds the highest absolute value of the band-limited signal that the samples represent, as a
// long (2048-tap) reconstruction sees it, at a cost that depends little on the programme.
//
// The signal is scanned in blocks of 32 positions, in three stages of rising cost:
// - A short half-sample interpolator (HalfSampleInterpolator) places every sample and half-sample
//   point; a local maximum of that coarse curve that comes within candidateWindow of the running
//   peak is a candidate lobe.
// - A candidate is climbed on a 48-tap reconstruction tabulated at 1/64-sample steps. That reading
//   is exact to 0.003 dB up to 0.45 of the sample rate but falls short on content towards the
//   Nyquist frequency (clipped material, abrupt near-Nyquist edges); it is refined only when it
//   could raise the running peak even so: its reading times an error band above the peak (1.08;
//   1.02 where next to nothing lies close to the Nyquist frequency; every candidate where much
//   of the energy does). The climb jumps to the vertex of the parabola through its first three
//   points and ends on a parabola through points 1/64 sample apart.
// - The refinement climbs the same lobe on a 2048-tap reconstruction (Kaiser beta 10, flat to
//   1e-5 up to 0.498 of the rate) and raises the running peak to it.
// A steady tone makes every lobe a candidate at the running peak. Where a block and the blocks
// within the long kernel's reach either side all fit one steady sinusoid (SteadyTone.h), the
// fitted amplitude stands for the block's lobes: the block is skipped unless that amplitude tops
// the running peak by more than steadyTolerance, and then only its highest lobe is climbed.
//
// The signal is taken as silent before the first and after the last sample; the ringing of an
// abrupt start or end counts. Results do not depend on how the input is split into calls.
class TruePeakMeter {
public:
    // Allocates for calls of up to maxFrames frames of a programme at sampleRateHz; may throw
    // std::bad_alloc.
    void prepare(int maxFrames, double sampleRateHz);

    // Forgets all samples; keeps the allocation.
    void reset() noexcept;

    // Feeds frames (<= maxFrames) samples.
    void process(const float* input, int frames) noexcept;

    // Highest absolute value of the reconstruction of all samples fed so far (linear, >= 0).
    double truePeak() const noexcept { return read().truePeak; }

    // How far the limiter's short detector (InterSamplePeakDetector) falls short of this meter at
    // the lobe that holds the true peak: the ratio of the two readings there (>= 1; 1 when none).
    double detectorShortfall() const noexcept { return read().detectorShortfall; }

    // The loudest RMS level, over blocks of blockFrames, of the programme's content close to the
    // Nyquist frequency, weighted as ToneFit::highShare (linear).
    double nearNyquistLevel() const noexcept { return read().nearNyquistLevel; }

    // The same level of each block over the loudest point of the coarse curve within a quarter of a
    // second either side of it, by how loud that point is (NearNyquistShares), scaled by how far the
    // programme's loudest such point falls short of its true peak.
    const NearNyquistShares::Table& nearNyquistShares() const noexcept { return read().nearNyquistShares; }

    // Highest absolute sample value fed so far (linear, >= 0).
    double samplePeak() const noexcept { return samplePeak_; }

    // Counters of the work done so far, for benchmarks and tests of the cost: lobes climbed on the
    // 48-tap and on the 2048-tap reconstruction, and blocks left to the steady-tone fit.
    struct Work {
        int64_t cheapClimbs = 0;
        int64_t longClimbs = 0;
        int64_t steadyBlocks = 0;
    };
    const Work& work() const noexcept { return work_; }

    static constexpr int blockFrames = 32;
    // Blocks either side whose fit must agree before a block counts as steady: the long kernel's reach.
    static constexpr int steadyReachBlocks = 32;

private:
    struct Reading {
        float truePeak = 0.0f;
        float detectorShortfall = 1.0f;
        double nearNyquistLevel = 0.0;
        NearNyquistShares::Table nearNyquistShares{};   // filled by read() only
    };
    // Everything fed so far, the end padded with silence.
    const Reading& read() const noexcept;

    struct Lobe {
        float value = 0.0f;
        int64_t sample = 0;   // the top is at sample + phaseSteps / 64
        int phaseSteps = 0;
    };

    // Scans positions [first, end) of `data`, whose element 0 is the sample at absolute index
    // dataBase, a block of at most blockFrames, and raises runningPeak. steadyPeak is the fitted
    // amplitude when the block is steady, otherwise negative; errorBand is how far the cheap
    // reading of a lobe may fall short of the long one. Returns the block's loudest point on the
    // coarse curve (its samples and half-sample points), or its fitted amplitude when steady.
    float scanBlock(const float* data, int64_t dataBase, int64_t first, int64_t end, double steadyPeak, float errorBand,
                    Reading& reading, Work& work) const noexcept;
    void refine(const float* data, int64_t dataBase, const Lobe& lobe, float sign, Reading& reading, Work& work) const noexcept;
    Lobe climbCheap(const float* data, int64_t dataBase, double position, float sign) const noexcept;
    float climbLong(const float* data, int64_t dataBase, const Lobe& start, float sign) const noexcept;
    void fitBlocks(int64_t availableEnd) noexcept;
    double steadyPeakOf(int64_t block) const noexcept;

    PolyphaseKernel fine_;
    InterSamplePeakDetector detector_;
    const PolyphaseKernel* long_ = nullptr;    // shared table, built once per process
    HalfSampleInterpolator coarse_;
    NearNyquistShares shares_;                 // of the blocks scanned so far
    std::vector<float> buffer_;                // samples at absolute indices [base_, base_ + count_)
    mutable std::vector<float> tail_;          // scratch for the zero-padded end in truePeak()
    int64_t base_ = 0;
    int64_t count_ = 0;
    int64_t nextBlock_ = 0;                    // block number of the next block to scan
    int64_t nextFit_ = 0;                      // block number of the next block to fit
    std::array<ToneFit, 128> fits_{};          // fits of blocks nextBlock_ - reach .. nextFit_ - 1, by number modulo 128
    std::array<double, 128> steadyCosines_{};  // their cos(w) where steady, else NaN
    Reading running_;                          // of the blocks scanned so far
    double samplePeak_ = 0.0;
    Work work_;
    mutable int64_t cachedFrames_ = -1;        // read() of the samples up to this index is cached_
    mutable Reading cached_;
};

} // namespace bkloudness
