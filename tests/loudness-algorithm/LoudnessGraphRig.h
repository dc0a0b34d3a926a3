#pragma once

// Runs one sample-rate class of the loudness algorithm the way the
// measurement engine does: through SRAlgorithmManager with the direct update
// strategy (unless told another), the class's own mode, its sample rate and a
// started stream; and generates the six-channel test signals it is fed.

#include "LoudnessAlgorithmFactory.h"
#include "LoudnessDescriptorsAlgorithm.h"
#include "LoudnessVariants.h"
#include "SRAlgorithmManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

constexpr int kHostChannels = LoudnessDescriptorsAlgorithm::kHostChannels;
constexpr int kDescriptors = LoudnessDescriptorsAlgorithm::kDescriptorOutputs;

// One buffer per host channel (left, right, centre, LFE, left and right surround).
template <class Sample>
using HostSignal = std::array<std::vector<Sample>, kHostChannels>;
// One buffer per descriptor output.
template <class Sample>
using DescriptorTrace = std::array<std::vector<Sample>, kDescriptors>;

inline void PrintTo(const LoudnessVariant& variant, std::ostream* os)
{
    *os << variant.algorithmName;
}

inline HostSignal<float> silence(int frames)
{
    HostSignal<float> signal;
    for (auto& channel : signal)
        channel.assign(static_cast<std::size_t>(frames), 0.0f);
    return signal;
}

// Adds a sine of the amplitude (linear, 1.0 = full scale) to host channel
// (0-based), starting at phase 0 on frame from.
inline void addSine(HostSignal<float>& signal, int channel, double frequencyHz, double sampleRateHz,
                    double amplitude, std::size_t from = 0)
{
    std::vector<float>& samples = signal[static_cast<std::size_t>(channel)];
    for (std::size_t n = from; n < samples.size(); ++n)
    {
        const double phase = 2.0 * std::numbers::pi * frequencyHz / sampleRateHz * static_cast<double>(n - from);
        samples[n] += static_cast<float>(amplitude * std::sin(phase));
    }
}

// Adds seeded Gaussian noise of the standard deviation to host channel (0-based).
inline void addNoise(HostSignal<float>& signal, int channel, double deviation, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, deviation);
    for (float& sample : signal[static_cast<std::size_t>(channel)])
        sample += static_cast<float>(gauss(random));
}

class LoudnessGraphRig
{
public:
    explicit LoudnessGraphRig(const LoudnessVariant& variant, int strategy = SRAlgorithmManager::kStrategyDirect,
                              LoudnessProcessStep step = LoudnessProcessStep::Fast)
        : manager_(makeManager(step))
    {
        manager_.SetParameterUpdateStrategy(strategy);
        manager_.SetAlgorithm(variant.algorithmName);
        manager_.SetMode(variant.modeName);
        manager_.SetSampleRate(variant.sampleRateHz);
        manager_.StartStreaming();
    }

    // Feeds the whole signal in calls of at most framesPerCall frames and
    // returns every output of every frame.
    template <class Sample>
    DescriptorTrace<Sample> Run(const HostSignal<Sample>& signal, int framesPerCall = 4096)
    {
        const int frames = static_cast<int>(signal[0].size());
        DescriptorTrace<Sample> trace;
        for (auto& output : trace)
            output.assign(static_cast<std::size_t>(frames), Sample{});
        for (int start = 0; start < frames; start += framesPerCall)
        {
            const int count = std::min(framesPerCall, frames - start);
            std::array<const Sample*, kHostChannels> inputs{};
            std::array<Sample*, kDescriptors> outputs{};
            for (int c = 0; c < kHostChannels; ++c)
                inputs[static_cast<std::size_t>(c)] = signal[static_cast<std::size_t>(c)].data() + start;
            for (int j = 0; j < kDescriptors; ++j)
                outputs[static_cast<std::size_t>(j)] = trace[static_cast<std::size_t>(j)].data() + start;
            Process(inputs.data(), outputs.data(), count);
        }
        return trace;
    }

    int Process(const float* const* inputs, float* const* outputs, int frames)
    {
        return manager_.ProcessFloat(inputs, outputs, frames);
    }
    int Process(const double* const* inputs, double* const* outputs, int frames)
    {
        return manager_.ProcessDouble(inputs, outputs, frames);
    }

    SRAlgorithmManager& Manager() { return manager_; }

private:
    static SRAlgorithmManager makeManager(LoudnessProcessStep step)
    {
        LoudnessAlgorithmCatalog catalog = MakeLoudnessAlgorithmCatalog(step);
        return SRAlgorithmManager(std::move(catalog.factory), std::move(catalog.modes));
    }

    SRAlgorithmManager manager_;
};
