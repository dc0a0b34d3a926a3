#pragma once

// A measurement engine that lives as long as the test, the planar signals it
// is fed, and a run that keeps every output of every frame.

#include "LoudnessEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

// One buffer per channel.
using PlanarSignal = std::vector<std::vector<float>>;
// One trace per engine output.
using EngineTrace = std::array<std::vector<float>, kEngineOutputChannels>;

inline PlanarSignal silentSignal(int channels, int frames)
{
    return PlanarSignal(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
}

// Adds a sine of that peak amplitude (1.0 = full scale) to channel (0-based), phase 0 at frame from.
inline void addSineTo(PlanarSignal& signal, int channel, double frequencyHz, double sampleRateHz, double amplitude,
                      std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1))
{
    std::vector<float>& samples = signal[static_cast<std::size_t>(channel)];
    to = std::min(to, samples.size());
    for (std::size_t n = from; n < to; ++n)
    {
        const double phase = 2.0 * std::numbers::pi * frequencyHz / sampleRateHz * static_cast<double>(n - from);
        samples[n] += static_cast<float>(amplitude * std::sin(phase));
    }
}

// Peak amplitude of a sine at that many dB below full scale.
inline double amplitudeOfDbfs(double dbfs)
{
    return std::pow(10.0, dbfs / 20.0);
}

class EngineRig
{
public:
    // Every output is computed, so that the traces hold them all.
    EngineRig() { CreateLoudnessEngine(&handle)->engine->allOutputsRead = true; }
    ~EngineRig() { DestroyLoudnessEngine(&handle); }
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    LoudnessEngine& Engine() { return *handle.engine; }

    // Sets up with gating mode 1, as the plug-in does; fails the test unless 0.
    void SetUp(float sampleRateHz, int channels)
    {
        ASSERT_EQ(SetupLoudnessEngine(&handle, 1, sampleRateHz, channels), kLoudnessEngineOk);
    }

    // Feeds frames from of the signal on in blocks of blockFrames (all its
    // channels), expecting 0 from every call; afterBlock runs after each.
    // Returns every output of every frame fed.
    EngineTrace Run(const PlanarSignal& signal, int blockFrames, const std::function<void()>& afterBlock = {},
                    std::size_t from = 0)
    {
        EngineTrace trace;
        const std::size_t frames = signal.front().size();
        std::vector<const float*> channels(signal.size());
        for (std::size_t start = from; start < frames; start += static_cast<std::size_t>(blockFrames))
        {
            const auto count = static_cast<int>(std::min(static_cast<std::size_t>(blockFrames), frames - start));
            for (std::size_t c = 0; c < signal.size(); ++c)
                channels[c] = signal[c].data() + start;
            EXPECT_EQ(ProcessLoudnessEngine(&handle, channels.data(), count), kLoudnessEngineOk);
            for (std::size_t j = 0; j < trace.size(); ++j)
                trace[j].insert(trace[j].end(), Engine().outputBuffers[j], Engine().outputBuffers[j] + count);
            if (afterBlock)
                afterBlock();
        }
        return trace;
    }

    LoudnessEngineHandle handle;
};
