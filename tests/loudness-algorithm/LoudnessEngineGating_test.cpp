// The engine's integrated loudness and loudness range on a programme whose
// level moves over minutes (noise and tones, quiet passages below the
// relative gates, passages below the absolute gate, digital silence), read
// beside a model of the engine's measurement chain written here from
// ITU-R BS.1770-4 and EBU Tech 3342, and beside libebur128.
//
// The model follows the standard and the engine's own design where the two
// part ways; each such choice is a reason why the engine does not read what
// the standard alone would give:
// - Frames reach the graph one frame late (the I/O block stages each frame),
//   and the first 500 samples after a set-up are faded in (sample k scaled
//   by k x 0.002 in single precision).
// - At 88.2 and 96 kHz the programme is low-passed by the engine's 79-tap
//   filter and decimated by 2 (the frames 0, 2, 4, ... of the graph) before
//   the 48 kHz K-weighting; the standard K-weights at the full rate.
// - Channel weights 1, 1, 1, 1.41, 1.41 (the standard: 1.41253754 for the
//   surrounds), the low-frequency channel left out; loudness is 10 log10 of
//   the mean square minus 0.697 (the standard: 0.691).
// - Momentary and short-term mean squares are sums of whole steps (1/60 s and
//   1/20 s of the 48 kHz path, 24 and 60 of them), read 60 times per second;
//   the standard's gating blocks are 400 ms with 75 % overlap (10 per second)
//   and the range reads 3 s values (libebur128: 10 per second).
// - The absolute gate (-70) decides on the values 0.2 s before and after the
//   block that is counted (1.5 s for the range), not on the block itself;
//   a value that passes is counted at its own level.
// - Blocks and values go into histograms: -120 to 15 dB in 0.05 dB bins
//   (integrated) and -119.95 to 15.05 dB in 0.1 dB bins (range). Means use
//   the bin centres; a relative gate starts at the bin edge nearest to it
//   (the integer part of (gate - lower) / width + 0.5); percentiles above it
//   are interpolated inside their bin by rank.
// - The relative gate of the range (-20 LU) is taken from the power mean of
//   all short-term values in the histogram, without a relative gate of its own.
// The histograms update every 15 accepted values and when the gate closes
// with values pending; the programme ends in 5 s of silence, so the last
// update holds every value, as the model's final result does.
//
// Model and engine differ only by rounding: the model sums in another order
// and in double precision throughout, the engine hands out single precision.
// They agree within 2e-5 LU on these programmes; the tolerance, 0.002 LU,
// leaves room for that and for nothing more: one value moved into another
// bin is a change of the result. The changes to the gating that this catches
// (each tried; each fails at least three of the four programmes): a relative
// gate of -9 or -11 LU, a range gate of -19 LU, an absolute gate of -69 or
// -71, the 11th or the 94th percentile, a start bin that drops the half bin
// (the floor of the quotient). Truncating or flooring the start bin's sum
// with the half bin cannot differ, since a negative start is bin 0 either way.
//
// libebur128 reads by the standard alone. The engine's design moves its
// readings by up to 0.09 LU (integrated) and 1.2 LU (range) from libebur128's
// on these programmes: the offset (0.006 LU), the surround weights, the 60
// blocks per second and the bins, and above all the absolute gate decided by
// the neighbours, which keeps or drops other values next to silences and at
// the passages around -70 and so shifts the relative gates (where a quiet
// passage sits right at the range's relative gate, the two can read several
// LU apart; these programmes have none). Tolerances: 0.15 LU and 1.5 LU, half
// as much again as the standard's own test cases allow (0.1 LU in EBU Tech
// 3341, 1 LU in Tech 3342).

#include "DecimatorLowPassTaps.h"
#include "LoudnessDescriptorOutputs.h"
#include "LoudnessEngine.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kChannels = 6; // engine order: L R C LFE Ls Rs

// --- The programme ----------------------------------------------------------

enum class Content
{
    Noise,
    Tone,
    Silence,
};

// A stretch of the programme whose level moves linearly (in dB) from fromDb
// to toDb: the RMS of the noise, or the peak of the tone, in dBFS.
struct Passage
{
    double seconds;
    Content content;
    double fromDb;
    double toDb;
    double toneHz;
};

double uniform01(std::mt19937& random)
{
    return static_cast<double>(random() >> 8) * 0x1.0p-24;
}

double uniformIn(std::mt19937& random, double lower, double upper)
{
    return lower + (upper - lower) * uniform01(random);
}

// Passages of 2 to 9 s until lengthSeconds - 5, then 5 s of silence: loud
// (-28 to -14 dBFS) 40 % of the time; quiet (-48 to -32: below the relative
// gates); very quiet (-95 to -75: below the absolute gate); steady around the
// absolute gate (-78 to -68 dBFS, which the channels' sum and the K-weighting
// read some 4 to 6 dB louder, so that the gate decides on a good share of the
// values); and silence. Loud and quiet passages ramp on from where the last
// audible one ended.
std::vector<Passage> planProgramme(std::uint32_t seed, double lengthSeconds)
{
    std::mt19937 random(seed);
    std::vector<Passage> plan;
    double elapsed = 0.0;
    double lastDb = -20.0;
    bool lastAudible = false;
    while (elapsed < lengthSeconds - 5.0)
    {
        const double seconds = std::min(uniformIn(random, 2.0, 9.0), lengthSeconds - 5.0 - elapsed);
        const double kind = uniform01(random);
        Passage p{seconds, uniform01(random) < 0.3 ? Content::Tone : Content::Noise, 0.0, 0.0,
                  uniformIn(random, 150.0, 5000.0)};
        if (kind < 0.07)
        {
            p.content = Content::Silence;
        }
        else if (kind < 0.2)
        {
            p.fromDb = p.toDb = uniformIn(random, -78.0, -68.0);
        }
        else
        {
            const double target = kind < 0.6   ? uniformIn(random, -28.0, -14.0)
                                  : kind < 0.8 ? uniformIn(random, -48.0, -32.0)
                                               : uniformIn(random, -95.0, -75.0);
            p.fromDb = lastAudible ? lastDb : target;
            p.toDb = target;
        }
        lastAudible = p.content != Content::Silence;
        lastDb = p.toDb;
        plan.push_back(p);
        elapsed += seconds;
    }
    plan.push_back({5.0, Content::Silence, 0.0, 0.0, 0.0});
    return plan;
}

// One second-order section, direct form I.
class Biquad
{
public:
    Biquad(std::array<double, 3> b, std::array<double, 2> a) : b_(b), a_(a) {}

    double Filter(double x)
    {
        const double y = b_[0] * x + b_[1] * x1_ + b_[2] * x2_ - a_[0] * y1_ - a_[1] * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    std::array<double, 3> b_;
    std::array<double, 2> a_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

// A Butterworth low-pass section (Q = 1 / sqrt 2) at cutoffHz by the bilinear transform.
Biquad lowPass(double cutoffHz, double sampleRateHz)
{
    const double w = 2.0 * std::numbers::pi * cutoffHz / sampleRateHz;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1.0 + alpha;
    const double b = (1.0 - std::cos(w)) / 2.0 / a0;
    return Biquad({b, 2.0 * b, b}, {-2.0 * std::cos(w) / a0, (1.0 - alpha) / a0});
}

// The programme, block by block: every channel has its own noise, low-passed
// at 8 kHz (fourth order) as programme material is, so that the readers that
// filter at the full rate and the engine that decimates first hear the same
// loudness; its RMS is about the passage's level at either rate. The centre
// sits 3 dB and the surrounds 6 dB below the front pair, the low-frequency
// channel at the front level (it must not count).
class Programme
{
public:
    Programme(std::vector<Passage> plan, double sampleRateHz, int channels, std::uint32_t seed)
        : plan_(std::move(plan)), rateHz_(sampleRateHz), channels_(channels), noise_(seed),
          noiseGain_(std::sqrt(3.0) * std::sqrt(sampleRateHz / 2.0 / kNoiseCutoffHz))
    {
        for (int c = 0; c < kChannels; ++c)
            noiseFilters_.push_back({lowPass(kNoiseCutoffHz, sampleRateHz), lowPass(kNoiseCutoffHz, sampleRateHz)});
    }

    // The next frames of every channel (kChannels buffers, the unused silent);
    // returns how many were written, 0 at the end.
    int Next(std::array<std::vector<float>, kChannels>& out, int frames)
    {
        int written = 0;
        while (written < frames && passage_ < plan_.size())
        {
            const Passage& p = plan_[passage_];
            const std::int64_t length = framesIn(p);
            for (; written < frames && position_ < length; ++written, ++position_)
            {
                const double share = static_cast<double>(position_) / static_cast<double>(length);
                const double gain = std::pow(10.0, (p.fromDb + (p.toDb - p.fromDb) * share) / 20.0);
                for (int c = 0; c < kChannels; ++c)
                {
                    double signal = 0.0;
                    if (c < channels_)
                    {
                        // The noise runs on through every passage, so a filter never starts cold.
                        std::array<Biquad, 2>& filter = noiseFilters_[static_cast<std::size_t>(c)];
                        const double noise =
                            filter[1].Filter(filter[0].Filter(noiseGain_ * (2.0 * uniform01(noise_) - 1.0)));
                        if (p.content == Content::Noise)
                            signal = noise;
                        else if (p.content == Content::Tone)
                            signal = std::sin(2.0 * std::numbers::pi * p.toneHz * static_cast<double>(position_) /
                                                  rateHz_ + c);
                    }
                    out[static_cast<std::size_t>(c)][static_cast<std::size_t>(written)] =
                        static_cast<float>(signal * gain * kChannelGain[static_cast<std::size_t>(c)]);
                }
            }
            if (position_ == length)
            {
                ++passage_;
                position_ = 0;
            }
        }
        return written;
    }

private:
    static constexpr double kNoiseCutoffHz = 8000.0;
    static constexpr std::array<double, kChannels> kChannelGain = {1.0, 1.0, 0.7079, 1.0, 0.5012, 0.5012};

    std::int64_t framesIn(const Passage& p) const { return std::llround(p.seconds * rateHz_); }

    std::vector<Passage> plan_;
    double rateHz_;
    int channels_;
    std::mt19937 noise_;
    double noiseGain_;
    std::vector<std::array<Biquad, 2>> noiseFilters_;
    std::size_t passage_ = 0;
    std::int64_t position_ = 0;
};

// --- The model ----------------------------------------------------------------

// A histogram of levels as the engine keeps it: bin j covers [lower + j w,
// lower + (j + 1) w), values beyond the edges count in the end bins.
class LevelBins
{
public:
    LevelBins(double lowerDb, double upperDb, double widthDb)
        : lowerDb_(lowerDb), upperDb_(upperDb), widthDb_(widthDb),
          counts_(static_cast<std::size_t>(std::ceil((upperDb - lowerDb) / widthDb)), 0)
    {
    }

    void Add(double levelDb)
    {
        const double clamped = std::clamp(levelDb, lowerDb_, upperDb_);
        const auto bin = static_cast<std::size_t>(std::floor((clamped - lowerDb_) / widthDb_));
        ++counts_[std::min(bin, counts_.size() - 1)];
    }

    // The power mean of the bin centres from the edge nearest to the threshold up.
    double PowerMean(double thresholdDb) const
    {
        double energy = 0.0;
        double n = 0.0;
        for (std::size_t j = startBin(thresholdDb); j < counts_.size(); ++j)
        {
            energy += counts_[j] * std::pow(10.0, centre(j) / 10.0);
            n += counts_[j];
        }
        return n > 0.0 ? 10.0 * std::log10(energy / n) : lowerDb_;
    }

    // The percentile above the threshold: rank 1 + (n - 1) p / 100 among the
    // selected values, the k values of a bin spread evenly across it.
    double Percentile(double percent, double thresholdDb) const
    {
        const std::size_t first = startBin(thresholdDb);
        double n = 0.0;
        for (std::size_t j = first; j < counts_.size(); ++j)
            n += counts_[j];
        if (n == 0.0)
            return 0.0;
        const double rank = 1.0 + (n - 1.0) * percent / 100.0;
        double below = 0.0;
        for (std::size_t j = first; j < counts_.size(); ++j)
        {
            if (counts_[j] > 0 && below + counts_[j] >= rank)
                return lowerDb_ + j * widthDb_ + widthDb_ * (rank - below - 0.5) / counts_[j];
            below += counts_[j];
        }
        return 0.0;
    }

    double LowerDb() const { return lowerDb_; }

private:
    double centre(std::size_t j) const { return lowerDb_ + (static_cast<double>(j) + 0.5) * widthDb_; }

    // The edge nearest to the threshold: a threshold on a bin centre starts at the bin above.
    std::size_t startBin(double thresholdDb) const
    {
        const double s = std::trunc((thresholdDb - lowerDb_) / widthDb_ + 0.5);
        if (!(s < static_cast<double>(counts_.size())))
            return counts_.size();
        return s > 0.0 ? static_cast<std::size_t>(s) : 0;
    }

    double lowerDb_;
    double upperDb_;
    double widthDb_;
    std::vector<std::uint32_t> counts_;
};

// A window of the newest `steps` step sums of `stepFrames` path frames each,
// empty (zeros) at the start.
class SteppedWindow
{
public:
    SteppedWindow(int stepFrames, int steps) : stepFrames_(stepFrames), sums_(static_cast<std::size_t>(steps), 0.0) {}

    void Add(double power)
    {
        step_ += power;
        if (++inStep_ == stepFrames_)
        {
            sums_.pop_front();
            sums_.push_back(step_);
            step_ = 0.0;
            inStep_ = 0;
        }
    }

    // 10 log10 of the window's mean square, minus 0.697.
    double LoudnessLu() const
    {
        double sum = 0.0;
        for (double s : sums_)
            sum += s;
        return 10.0 * std::log10(sum / (static_cast<double>(stepFrames_) * static_cast<double>(sums_.size()))) - 0.697;
    }

private:
    int stepFrames_;
    std::deque<double> sums_;
    double step_ = 0.0;
    int inStep_ = 0;
};

// Values read 60 times per second; the one `valueDelay` readings back is
// counted while the newest and the one `gateDelay` back both reach -70.
class GatedValues
{
public:
    GatedValues(int valueDelay, int gateDelay) : valueDelay_(valueDelay), gateDelay_(gateDelay) {}

    // Whether the value valueDelay readings back is counted now, and which it is.
    bool Read(double valueLu, double& counted)
    {
        history_.push_back(valueLu);
        const auto back = [this](int readings) {
            const auto n = static_cast<std::ptrdiff_t>(history_.size()) - 1 - readings;
            return n >= 0 ? history_[static_cast<std::size_t>(n)] : -120.0; // the delays start at -120
        };
        counted = back(valueDelay_);
        return passes(valueLu) && passes(back(gateDelay_));
    }

private:
    // The gate compares powers: 10^(L / 10) / 10^(-70 / 10) of at least 1.
    static bool passes(double levelLu) { return std::pow(10.0, levelLu * 0.1) / std::pow(10.0, -70.0 * 0.1) >= 1.0; }

    int valueDelay_;
    int gateDelay_;
    std::vector<double> history_;
};

struct Readings
{
    double integratedLufs;
    double rangeLowLufs;  // 10th percentile
    double rangeHighLufs; // 95th percentile
};

void PrintTo(const Readings& r, std::ostream* os)
{
    *os << "I " << r.integratedLufs << ", range " << r.rangeLowLufs << " to " << r.rangeHighLufs;
}

// The engine's chain at 48 or 96 kHz (its loudness path runs at 48 kHz
// either way), fed the same blocks as the engine; Result is what the engine
// reads once the histograms hold every value counted.
class EngineModel
{
public:
    explicit EngineModel(double sampleRateHz)
        : halfRate_(sampleRateHz > 50000.0), gatingPeriodFrames_(static_cast<int>(sampleRateHz / 60.0))
    {
        // BS.1770-4's two sections at 48 kHz, its published coefficients.
        for (int c = 0; c < kLoudnessChannels; ++c)
        {
            shelf_.emplace_back(std::array<double, 3>{1.53512485958697, -2.69169618940638, 1.19839281085285},
                                std::array<double, 2>{-1.69065929318241, 0.73248077421585});
            highPass_.emplace_back(std::array<double, 3>{1.0, -2.0, 1.0},
                                   std::array<double, 2>{-1.99004745483398, 0.99007225036621});
        }
    }

    void Add(const std::array<std::vector<float>, kChannels>& block, int frames)
    {
        for (int n = 0; n < frames; ++n)
        {
            // What the graph reads in this pass is the frame staged in the last one.
            const std::array<double, kLoudnessChannels> graphFrame = staged_;
            const float fade = fadedIn_ < 500 ? static_cast<float>(fadedIn_ + 1) * 0.002f : 1.0f;
            ++fadedIn_;
            for (int c = 0; c < kLoudnessChannels; ++c)
            {
                const float x = block[static_cast<std::size_t>(kLoudnessChannel[c])][static_cast<std::size_t>(n)];
                staged_[static_cast<std::size_t>(c)] = static_cast<double>(fadedIn_ <= 500 ? x * fade : x);
            }
            pass(graphFrame);
        }
    }

    Readings Result() const
    {
        const double integrated = integrated_.PowerMean(integrated_.PowerMean(integrated_.LowerDb()) - 10.0);
        const double rangeGate = range_.PowerMean(range_.LowerDb()) - 20.0;
        return {integrated, range_.Percentile(10.0, rangeGate), range_.Percentile(95.0, rangeGate)};
    }

private:
    static constexpr int kLoudnessChannels = 5;
    static constexpr std::array<int, kLoudnessChannels> kLoudnessChannel = {0, 1, 2, 4, 5};
    static constexpr std::array<double, kLoudnessChannels> kWeight = {1.0, 1.0, 1.0, 1.41, 1.41};
    static constexpr std::size_t kDecimatorTaps = 79;

    void pass(const std::array<double, kLoudnessChannels>& frame)
    {
        bool pathRuns = true;
        std::array<double, kLoudnessChannels> path = frame;
        if (halfRate_)
        {
            // Newest first: the line holds every frame twice, so that the newest
            // kDecimatorTaps of them always lie side by side from newest_.
            const std::array<double, kDecimatorTaps>& taps = DecimatorLowPassTaps();
            newest_ = newest_ == 0 ? kDecimatorTaps - 1 : newest_ - 1;
            for (std::size_t c = 0; c < kLoudnessChannels; ++c)
            {
                delayLine_[c][newest_] = frame[c];
                delayLine_[c][newest_ + kDecimatorTaps] = frame[c];
            }
            pathRuns = passIndex_ % 2 == 0;
            if (pathRuns)
            {
                for (std::size_t c = 0; c < kLoudnessChannels; ++c)
                {
                    double y = 0.0;
                    for (std::size_t j = 0; j < kDecimatorTaps; ++j)
                        y += taps[j] * delayLine_[c][newest_ + j];
                    path[c] = y;
                }
            }
        }
        if (pathRuns)
        {
            double power = 0.0;
            for (std::size_t c = 0; c < kLoudnessChannels; ++c)
            {
                const double y = highPass_[c].Filter(shelf_[c].Filter(path[c]));
                power += kWeight[c] * y * y;
            }
            momentary_.Add(power);
            shortTerm_.Add(power);
        }
        if (passIndex_ % gatingPeriodFrames_ == 0)
        {
            double value = 0.0;
            if (momentaryGate_.Read(momentary_.LoudnessLu(), value))
                integrated_.Add(value);
            if (shortTermGate_.Read(shortTerm_.LoudnessLu(), value))
                range_.Add(value);
        }
        ++passIndex_;
    }

    bool halfRate_;
    int gatingPeriodFrames_;
    std::int64_t passIndex_ = 0;
    int fadedIn_ = 0;
    std::array<double, kLoudnessChannels> staged_{};
    std::array<std::array<double, 2 * kDecimatorTaps>, kLoudnessChannels> delayLine_{};
    std::size_t newest_ = 0;
    std::vector<Biquad> shelf_;
    std::vector<Biquad> highPass_;
    SteppedWindow momentary_{800, 24};  // 1/60 s steps of the 48 kHz path, 0.4 s
    SteppedWindow shortTerm_{2400, 60}; // 1/20 s steps, 3 s
    GatedValues momentaryGate_{12, 24}; // 0.2 s and 0.4 s at 60 per second
    GatedValues shortTermGate_{90, 180}; // 1.5 s and 3 s
    LevelBins integrated_{-120.0, 15.0, 0.05};
    LevelBins range_{-119.95, 15.05, 0.1};
};

// --- The readers side by side ----------------------------------------------------

struct ProgrammeCase
{
    const char* name;
    double sampleRateHz;
    int channels;
    double lengthSeconds;
    std::uint32_t seed;
};

void PrintTo(const ProgrammeCase& c, std::ostream* os)
{
    *os << c.name;
}

struct AllReadings
{
    Readings engine;
    Readings model;
    double libebur128IntegratedLufs;
    double libebur128RangeLu;
};

AllReadings readProgramme(const ProgrammeCase& c)
{
    Programme programme(planProgramme(c.seed, c.lengthSeconds), c.sampleRateHz, c.channels, c.seed + 1);

    LoudnessEngineHandle handle;
    CreateLoudnessEngine(&handle)->engine->allOutputsRead = true;
    EXPECT_EQ(SetupLoudnessEngine(&handle, 1, static_cast<float>(c.sampleRateHz), c.channels), kLoudnessEngineOk);

    ebur128_state* reference = ebur128_init(static_cast<unsigned>(c.channels), static_cast<unsigned long>(c.sampleRateHz),
                                            EBUR128_MODE_I | EBUR128_MODE_LRA);
    if (c.channels == 6)
    {
        const int map[kChannels] = {EBUR128_LEFT,   EBUR128_RIGHT,         EBUR128_CENTER,
                                    EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
        for (unsigned ch = 0; ch < kChannels; ++ch)
            ebur128_set_channel(reference, ch, map[ch]);
    }

    EngineModel model(c.sampleRateHz);
    constexpr int kBlockFrames = 4800;
    std::array<std::vector<float>, kChannels> block;
    for (std::vector<float>& channel : block)
        channel.assign(kBlockFrames, 0.0f);
    std::vector<float> interleaved(static_cast<std::size_t>(kBlockFrames * c.channels));
    std::array<float, kEngineOutputChannels> lastOutputs{};
    for (int frames; (frames = programme.Next(block, kBlockFrames)) > 0;)
    {
        std::array<const float*, kChannels> pointers;
        for (int ch = 0; ch < kChannels; ++ch)
            pointers[static_cast<std::size_t>(ch)] = block[static_cast<std::size_t>(ch)].data();
        EXPECT_EQ(ProcessLoudnessEngine(&handle, pointers.data(), frames), kLoudnessEngineOk);
        for (int output = 0; output < kEngineOutputChannels; ++output)
            lastOutputs[static_cast<std::size_t>(output)] = handle.engine->outputBuffers[static_cast<std::size_t>(output)][frames - 1];

        model.Add(block, frames);

        for (int n = 0; n < frames; ++n)
            for (int ch = 0; ch < c.channels; ++ch)
                interleaved[static_cast<std::size_t>(n * c.channels + ch)] =
                    block[static_cast<std::size_t>(ch)][static_cast<std::size_t>(n)];
        ebur128_add_frames_float(reference, interleaved.data(), static_cast<std::size_t>(frames));
    }
    DestroyLoudnessEngine(&handle);

    AllReadings readings{};
    readings.engine = {lastOutputs[LoudnessOutputIntegrated], lastOutputs[LoudnessOutputRangeLowPercentile],
                       lastOutputs[LoudnessOutputRangeHighPercentile]};
    readings.model = model.Result();
    EXPECT_EQ(ebur128_loudness_global(reference, &readings.libebur128IntegratedLufs), EBUR128_SUCCESS);
    EXPECT_EQ(ebur128_loudness_range(reference, &readings.libebur128RangeLu), EBUR128_SUCCESS);
    ebur128_destroy(&reference);
    return readings;
}

class VaryingProgramme : public ::testing::TestWithParam<ProgrammeCase>
{
};

TEST_P(VaryingProgramme, ReadsAsTheModelOfItsGatingAndNearLibebur128)
{
    const AllReadings r = readProgramme(GetParam());
    SCOPED_TRACE("engine " + ::testing::PrintToString(r.engine) + "; model " + ::testing::PrintToString(r.model) +
                 "; libebur128 I " + std::to_string(r.libebur128IntegratedLufs) + " LRA " +
                 std::to_string(r.libebur128RangeLu));

    EXPECT_NEAR(r.engine.integratedLufs, r.model.integratedLufs, 0.002);
    EXPECT_NEAR(r.engine.rangeLowLufs, r.model.rangeLowLufs, 0.002);
    EXPECT_NEAR(r.engine.rangeHighLufs, r.model.rangeHighLufs, 0.002);

    EXPECT_NEAR(r.engine.integratedLufs, r.libebur128IntegratedLufs, 0.15);
    EXPECT_NEAR(r.engine.rangeHighLufs - r.engine.rangeLowLufs, r.libebur128RangeLu, 1.5);
}

const ProgrammeCase kProgrammes[] = {
    {"Stereo48k", 48000.0, 2, 150.0, 11},
    {"Surround48k", 48000.0, 6, 120.0, 23},
    {"Stereo96k", 96000.0, 2, 90.0, 37},
    {"Surround96k", 96000.0, 6, 60.0, 41},
};

INSTANTIATE_TEST_SUITE_P(Programmes, VaryingProgramme, ::testing::ValuesIn(kProgrammes),
                         [](const ::testing::TestParamInfo<ProgrammeCase>& info) { return std::string(info.param.name); });
} // namespace
