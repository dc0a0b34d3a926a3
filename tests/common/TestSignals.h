// Signals, independent references and a driver for the loudness processor tests.
#pragma once

#include "BKLoudnessProc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace bktest {

using Channels = std::vector<std::vector<float>>;

inline double dbToAmplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

inline double amplitudeToDb(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

// A planar programme that grows segment by segment; sines keep their phase across segments.
class Programme {
public:
    Programme(int sampleRate, int channelCount) : rate_(sampleRate), channels_(static_cast<size_t>(channelCount)) {}

    int rate() const { return rate_; }
    int channelCount() const { return static_cast<int>(channels_.size()); }
    int64_t frames() const { return static_cast<int64_t>(channels_[0].size()); }
    const Channels& channels() const { return channels_; }
    Channels& channels() { return channels_; }

    // A sine of `hz` for `seconds`; levelsDbfs holds the peak level of each channel (-inf: silent).
    Programme& sine(double hz, double seconds, const std::vector<double>& levelsDbfs, double phase = 0.0)
    {
        const auto n = static_cast<int64_t>(std::llround(seconds * rate_));
        const int64_t start = frames();
        for (size_t c = 0; c < channels_.size(); ++c) {
            const double amplitude = std::isinf(levelsDbfs[c]) ? 0.0 : dbToAmplitude(levelsDbfs[c]);
            for (int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(start + i);
                channels_[c].push_back(static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * t / rate_ + phase)));
            }
        }
        return *this;
    }

    // The same sine level on every channel.
    Programme& sine(double hz, double seconds, double levelDbfs, double phase = 0.0)
    {
        return sine(hz, seconds, std::vector<double>(channels_.size(), levelDbfs), phase);
    }

    Programme& silence(double seconds)
    {
        const auto n = static_cast<size_t>(std::llround(seconds * rate_));
        for (auto& channel : channels_)
            channel.insert(channel.end(), n, 0.0f);
        return *this;
    }

    // Seeded pink noise (Paul Kellet's three-pole approximation, -3 dB per octave from 10 Hz to
    // 10 kHz), independent per channel, scaled so that its RMS is rmsDbfs.
    Programme& pinkNoise(double seconds, double rmsDbfs, uint32_t seed)
    {
        const auto n = static_cast<size_t>(std::llround(seconds * rate_));
        std::mt19937 random(seed);
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (auto& channel : channels_) {
            std::vector<double> values(n);
            double b0 = 0.0, b1 = 0.0, b2 = 0.0, sumSquares = 0.0;
            for (size_t i = 0; i < n; ++i) {
                const double white = gauss(random);
                b0 = 0.99765 * b0 + white * 0.0990460;
                b1 = 0.96300 * b1 + white * 0.2965164;
                b2 = 0.57000 * b2 + white * 1.0526913;
                values[i] = b0 + b1 + b2 + white * 0.1848;
                sumSquares += values[i] * values[i];
            }
            const double scale = dbToAmplitude(rmsDbfs) / std::sqrt(sumSquares / static_cast<double>(n));
            for (double value : values)
                channel.push_back(static_cast<float>(value * scale));
        }
        return *this;
    }

    // Seeded Gaussian noise band-limited to 0.44 of the rate (301-tap Kaiser-windowed low-pass),
    // scaled so that its RMS is rmsDbfs.
    Programme& bandLimitedNoise(double seconds, double rmsDbfs, uint32_t seed)
    {
        constexpr int half = 150;
        constexpr double cutoff = 0.44;
        constexpr double beta = 9.0;
        std::vector<double> kernel;
        for (int j = -half; j <= half; ++j) {
            const double r = static_cast<double>(j) / (half + 1);
            const double window = std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - r * r)) / std::cyl_bessel_i(0.0, beta);
            const double sinc = j == 0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * j) / (std::numbers::pi * j);
            kernel.push_back(sinc * window);
        }
        const auto n = static_cast<size_t>(std::llround(seconds * rate_));
        std::mt19937 random(seed);
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (auto& channel : channels_) {
            std::vector<double> white(n + kernel.size());
            for (double& w : white)
                w = gauss(random);
            std::vector<double> values(n);
            double sumSquares = 0.0;
            for (size_t i = 0; i < n; ++i) {
                double s = 0.0;
                for (size_t j = 0; j < kernel.size(); ++j)
                    s += kernel[j] * white[i + j];
                values[i] = s;
                sumSquares += s * s;
            }
            const double scale = dbToAmplitude(rmsDbfs) / std::sqrt(sumSquares / static_cast<double>(n));
            for (double value : values)
                channel.push_back(static_cast<float>(value * scale));
        }
        return *this;
    }

private:
    int rate_;
    Channels channels_;
};

// Raised-cosine fade over `seconds` at both ends of every channel.
inline void fadeInAndOut(Programme& programme, double seconds)
{
    const auto n = static_cast<int64_t>(seconds * programme.rate());
    for (auto& channel : programme.channels()) {
        const auto frames = static_cast<int64_t>(channel.size());
        for (int64_t i = 0; i < n && i < frames; ++i) {
            const float gain = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / n));
            channel[static_cast<size_t>(i)] *= gain;
            channel[static_cast<size_t>(frames - 1 - i)] *= gain;
        }
    }
}

// Reference true peak: 16-fold oversampling with a 256-tap Kaiser-windowed sinc (beta 12),
// evaluated directly; the signal is silent outside its samples.
inline double referenceTruePeak(const std::vector<float>& x)
{
    constexpr int oversampling = 16;
    constexpr int taps = 256;
    constexpr double beta = 12.0;
    const double i0 = std::cyl_bessel_i(0.0, beta);
    std::vector<std::vector<double>> rows(oversampling, std::vector<double>(taps));
    for (int p = 0; p < oversampling; ++p) {
        double sum = 0.0;
        for (int j = 0; j < taps; ++j) {
            const double t = (j - (taps / 2 - 1)) - static_cast<double>(p) / oversampling;
            const double r = t / (taps / 2.0);
            const double window = std::abs(r) >= 1.0 ? 0.0 : std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - r * r)) / i0;
            rows[p][j] = (t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t)) * window;
            sum += rows[p][j];
        }
        for (double& v : rows[p])
            v /= sum;
    }
    double peak = 0.0;
    const auto n = static_cast<int64_t>(x.size());
    for (int64_t k = -taps / 2; k < n + taps / 2; ++k) {
        for (int p = 0; p < oversampling; ++p) {
            double s = 0.0;
            for (int j = 0; j < taps; ++j) {
                const int64_t i = k - (taps / 2 - 1) + j;
                if (i >= 0 && i < n)
                    s += rows[p][j] * x[static_cast<size_t>(i)];
            }
            peak = std::max(peak, std::abs(s));
        }
    }
    return peak;
}

// Settings as the plug-in writes them, with the fixed words, a target of -23 LUFS, a -1 dBTP
// threshold, no short-term ceiling and unbounded gain.
inline LoudnessProcSettings defaultSettings()
{
    LoudnessProcSettings s{};
    s.targetLoudnessLufs = -23.0f;
    s.fixedWord1 = -5.0f;
    s.truePeakThresholdDbtp = -1.0f;
    s.limiterProfile = 0;
    s.fixedWord4 = 4;
    s.fixedWord5 = 2;
    s.fixedWord6 = -3.0f;
    s.fixedWord8 = 18.0f;
    s.shortTermMaxLufs = 0.0f;
    s.maxBoostDb = 100.0f;
    s.maxReductionDb = -100.0f;
    s.shortTermMaxCopyLufs = 0.0f;
    return s;
}

inline int32_t channelModeFor(int channelCount)
{
    return channelCount == 1 ? 1 : channelCount == 6 ? 6 : 2;
}

inline int expectedLatency(int rate)
{
    return rate == 44100 ? 29 : rate == 48000 ? 31 : rate == 96000 ? 61 : 0;
}

// Drives one processor object through the public interface, as the plug-in does.
class ProcessorDriver {
public:
    struct Pass {
        Channels output;              // everything the callback delivered, in order
        int callbacks = 0;            // callback invocations
        bool framesMatched = true;    // every callback carried as many frames as its Process call
        int rejected = 0;             // Process calls that did not answer Ok
    };

    ProcessorDriver() : processor_(CreateBKLoudnessProc()) {}
    ~ProcessorDriver() { DestroyBKLoudnessProc(processor_); }
    ProcessorDriver(const ProcessorDriver&) = delete;
    ProcessorDriver& operator=(const ProcessorDriver&) = delete;

    BKLoudnessProc& processor() { return *processor_; }

    BKLoudnessProcResult configure(int rate, int channelCount, const LoudnessProcSettings& settings = defaultSettings())
    {
        const LoudnessProcFormat format{static_cast<float>(rate), channelModeFor(channelCount)};
        return processor_->Configure(&format, &settings);
    }

    // Runs one pass over the channels, split into calls whose sizes cycle through `splits`
    // (0, or anything above one second, means one second of frames), followed by flushFrames
    // frames of silence. `rejected` counts Process calls that did not answer Ok.
    Pass run(int32_t mode, const Channels& channels, int rate, const std::vector<int>& splits = {0}, int flushFrames = 0)
    {
        Pass pass;
        pass.output.assign(channels.size(), {});
        current_ = &pass;
        processor_->Begin(mode, &ProcessorDriver::collect, this);
        const auto total = static_cast<int64_t>(channels[0].size());
        std::vector<const float*> pointers(channels.size());
        size_t splitIndex = 0;
        for (int64_t done = 0; done < total;) {
            const int wanted = splits[splitIndex++ % splits.size()];
            const int n = static_cast<int>(std::min<int64_t>(wanted == 0 || wanted > rate ? rate : wanted, total - done));
            for (size_t c = 0; c < channels.size(); ++c)
                pointers[c] = channels[c].data() + done;
            expectedFrames_ = n;
            if (processor_->Process(pointers.data(), n, scratch_) != BKLoudnessProcResult::Ok)
                ++pass.rejected;
            done += n;
        }
        if (flushFrames > 0) {
            const std::vector<float> silence(static_cast<size_t>(flushFrames), 0.0f);
            for (auto& pointer : pointers)
                pointer = silence.data();
            expectedFrames_ = flushFrames;
            if (processor_->Process(pointers.data(), flushFrames, scratch_) != BKLoudnessProcResult::Ok)
                ++pass.rejected;
        }
        current_ = nullptr;
        return pass;
    }

    // The correction pass with the plug-in's latency compensation (a flush of `latency` silent
    // frames, the first `latency` output frames dropped): the returned output is aligned with the
    // input and as long as it.
    Channels correct(const Channels& channels, int rate, const std::vector<int>& splits = {0})
    {
        const int latency = expectedLatency(rate);
        Pass corrected = run(2, channels, rate, splits, latency);
        for (auto& channel : corrected.output)
            channel.erase(channel.begin(), channel.begin() + latency);
        return corrected.output;
    }

    // Analysis of the programme, then its correction as above.
    Channels analyseAndCorrect(const Channels& channels, int rate, const std::vector<int>& splits = {0})
    {
        run(1, channels, rate, splits);
        return correct(channels, rate, splits);
    }

    LoudnessSummary summary()
    {
        LoudnessSummary s{};
        processor_->GetSummary(&s);
        return s;
    }

    LoudnessResults results(int32_t mode)
    {
        LoudnessResults r{};
        processor_->GetResults(mode, &r);
        return r;
    }

private:
    static int32_t collect(void* context, const float* const* processed, int32_t frames)
    {
        auto* self = static_cast<ProcessorDriver*>(context);
        Pass* pass = self->current_;
        if (pass == nullptr)
            return 0;
        ++pass->callbacks;
        if (frames != self->expectedFrames_)
            pass->framesMatched = false;
        for (size_t c = 0; c < pass->output.size(); ++c)
            pass->output[c].insert(pass->output[c].end(), processed[c], processed[c] + frames);
        return 0;
    }

    BKLoudnessProc* processor_;
    Pass* current_ = nullptr;
    int expectedFrames_ = 0;
    alignas(16) unsigned char scratch_[80] = {};
};

} // namespace bktest
