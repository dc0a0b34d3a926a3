// The loudness path of the 88.2 and 96 kHz variants in miniature: a decimator
// halving the rate in front of a K-weighting block that runs at execution rate
// 0.5, inside a small algorithm whose run loop gates the K-weighting every
// second frame the way the real run loop does.

#include "AlgorithmBase.h"
#include "BlockTestRig.h"
#include "BlocksAux.h"
#include "LowPassTaps79.h"
#include "KWeightingCoefficients.h"
#include "DecimatorBlock.h"
#include "KWeightingBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
// Runs the source, the decimator and the K-weighting block in that order each frame, with a
// hand-written gate standing in for rate-0.5 scheduling, so the K-weighting executes on frames 0,
// 2, 4 and so on after each Reset.
class HalfRateLoudnessPath final : public AlgorithmBase
{
public:
    HalfRateLoudnessPath()
        : source_(1), decimator_(recordFor()), kWeighting_(recordFor())
    {
        place(source_, 1, "source");
        place(decimator_, 2, "3E2CB924");
        place(kWeighting_, 3, "45333ECD");
        decimator_.Connect(source_, {1}, {1});
        kWeighting_.Connect(decimator_, {1}, {1});
        kWeighting_.SetExecutionRate(0.5, "none");
        // Matches the indices given to place; the decimation factor of 2 set below pairs with the
        // K-weighting's execution rate of 0.5.
        executionSequence_ = {1, 2, 3};
        decimator_.SetDataParm("39B54326", numberList(lowPassTaps79()));
        decimator_.SetDataParm("B3DDD87A", 2.0);
        Reset();
    }

    int Reset() override
    {
        chunkPosition_ = -1;
        kWeightingGate_ = 0;
        gliderRegistry_.SetUpdateIntervals(8, 1000);
        return 0;
    }
    int GetNumInputs() const override { return 1; }
    int GetNumOutputs() const override { return 1; }
    int RunDouble(const double* const* inputs, double* const* outputs, int frames) override
    {
        for (int i = 0; i < frames; ++i)
        {
            source_.Set(0, inputs[0][i]);
            decimator_.Execute();
            // Rate-0.5 group: runs on the first pass after a reset, then every second pass.
            if (++kWeightingGate_ > 0)
            {
                // Setting -1 makes the next increment land on 0 and skip. From a reset, frame 0
                // goes from 0 to 1 and runs, frame 1 goes from -1 to 0 and skips, and frame 2 runs
                // again.
                kWeightingGate_ = -1;
                kWeighting_.Execute();
            }
            outputs[0][i] = kWeighting_.ReadOutput(0);
            gliderRegistry_.AdvanceFrame();
        }
        return 0;
    }
    int RunFloat(const float* const*, float* const*, int) override { return 0; }

    // Sets the system rate before Reset and before the prepare, rate-confirm, readiness and start
    // steps. The first test shows the K-weighting then reporting half that rate, and shows a
    // second Start with a new rate taking effect.
    void Start(double sampleRateHz)
    {
        BlocksAux aux(GetBlockList(), GetExecutionSequence());
        aux.SetSystemSampleRate(sampleRateHz);
        Reset();
        aux.PrepareBlocks();
        aux.ConfirmSampleRates();
        aux.CheckBlocksReady(0);
        aux.StartBlocks();
    }

    SR7B382C00& KWeighting() { return kWeighting_; }

private:
    // Writes a one-in, one-out shape into constructionRecord_ and returns a copy of it for each
    // block's constructor.
    BlockConstructionRecord recordFor()
    {
        constructionRecord_.numInputs = 1;
        constructionRecord_.numOutputs = 1;
        return constructionRecord_;
    }
    void place(AlgoBase& block, std::int32_t index, const char* name)
    {
        block.SetExecutionIndex(index);
        block.SetIdentifiers(name, "");
        AddBlock(&block);
    }

    SignalSource source_;
    SR2E8897F0 decimator_;
    SR7B382C00 kWeighting_;
    int kWeightingGate_ = 0;
};

// Evaluates the frequency response, the sum of taps[k]·e^(-j2πfk/fs), and returns its magnitude in
// dB; taps {0.5, 0.5} at 0 Hz sum to 1, giving 0 dB.
double firGainDb(const std::vector<double>& taps, double frequencyHz, double sampleRateHz)
{
    std::complex<double> sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k)
        sum += taps[k] * std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRateHz * k);
    return 20.0 * std::log10(std::abs(sum));
}

// Evaluates (b0 + b1·z^-1 + b2·z^-2)/(a0 + a1·z^-1 + a2·z^-2) at z^-1 = e^(-j2πf/fs) and returns
// the magnitude in dB.
double biquadGainDb(const double (&b)[3], const double (&a)[3], double frequencyHz, double sampleRateHz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRateHz);
    const std::complex<double> z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2)));
}

TEST(HalfRateLoudnessPath, KWeightingRunsAtHalfTheSystemRate)
{
    HalfRateLoudnessPath algorithm;
    algorithm.Start(96000.0);
    EXPECT_EQ(algorithm.KWeighting().GetSampleRate(), 48000.0);
    EXPECT_NEAR(algorithm.KWeighting().GetShelfCoefficients().b0, kShelfNumerator48k[0], 1e-14);
    EXPECT_NEAR(algorithm.KWeighting().GetRlbCoefficients().a1, kRlbDenominator48k[1], 1e-14);

    // Restarting the same object at 88200 must recompute the coefficients for 44100 rather than
    // keep the 48 kHz ones.
    algorithm.Start(88200.0);
    EXPECT_EQ(algorithm.KWeighting().GetSampleRate(), 44100.0);
    EXPECT_NEAR(algorithm.KWeighting().GetShelfCoefficients().b0, 1.530880324, 5e-10);
}

TEST(HalfRateLoudnessPath, BothBlocksStartOnTheFirstFrame)
{
    HalfRateLoudnessPath algorithm;
    algorithm.Start(96000.0);
    const std::vector<double> input = {1.0, 0.0, 0.0};
    std::vector<double> output(3);
    const double* inputs[] = {input.data()};
    double* outputs[] = {output.data()};
    algorithm.RunDouble(inputs, outputs, 3);
    // The first output of both sections is b0 (shelf, BS.1770 Table 1) x b0 (RLB, Table 2: 1.0) x input.
    EXPECT_DOUBLE_EQ(output[0], kLowPassTapsFirstHalf[0] * 1.53512485958697 * 1.0);
    EXPECT_EQ(output[1], output[0]); // held between the half-rate executions
}

TEST(HalfRateLoudnessPath, SineGainIsLowPassTimesKWeighting)
{
    constexpr double kSystemRateHz = 96000.0;
    constexpr double kFrequencyHz = 997.0;
    HalfRateLoudnessPath algorithm;
    algorithm.Start(kSystemRateHz);

    // Two seconds: the first to settle, the second (48000 half-rate outputs,
    // a whole number of periods) to measure the amplitude by correlation.
    const int frames = 2 * static_cast<int>(kSystemRateHz);
    std::vector<double> input(frames);
    std::vector<double> output(frames);
    for (int n = 0; n < frames; ++n)
        input[n] = std::sin(2.0 * std::numbers::pi * kFrequencyHz / kSystemRateHz * n);
    const double* inputs[] = {input.data()};
    double* outputs[] = {output.data()};
    algorithm.RunDouble(inputs, outputs, frames);

    double inPhase = 0.0;
    double quadrature = 0.0;
    int count = 0;
    // Only even frames carry newly formed values. The 48000 of them span 997 whole periods, so
    // each correlation sum collects count/2 times the amplitude in its own phase component.
    for (int n = frames / 2; n < frames; n += 2)
    {
        const double phase = 2.0 * std::numbers::pi * kFrequencyHz / kSystemRateHz * n;
        inPhase += output[n] * std::sin(phase);
        quadrature += output[n] * std::cos(phase);
        ++count;
    }
    // Scaling by 2/count undoes that: a unit amplitude gives hypot 24000, and 24000 times 2/48000
    // equals 1, or 0 dB. hypot also removes the filters' unknown phase shift.
    const double gainDb = 20.0 * std::log10(2.0 / count * std::hypot(inPhase, quadrature));

    // Magnitudes multiply along the path, so their dB values add: the FIR at the system rate and
    // both K-weighting sections at the half rate. 997 Hz lies below the 24 kHz half-rate limit, so
    // no alias enters.
    const double expectedDb = firGainDb(lowPassTaps79(), kFrequencyHz, kSystemRateHz) +
                              biquadGainDb(kShelfNumerator48k, kShelfDenominator48k, kFrequencyHz, 48000.0) +
                              biquadGainDb(kRlbNumerator48k, kRlbDenominator48k, kFrequencyHz, 48000.0);
    EXPECT_NEAR(gainDb, expectedDb, 1e-4);
}
} // namespace
