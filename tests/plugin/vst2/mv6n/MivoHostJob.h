#pragma once

// MivoHost's side of the Mv6n effect, as its start-up and its processing job drive it: the
// handshake, the start-up opcodes, and one job (analysis and correction) over a planar programme
// fed through processReplacing in one-second blocks with six channel buffers.

#include "Mv6nTestSupport.h"
#include "TestSignals.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace mivotest {

// What MivoHost reads of the effect before it accepts it, each text into a zero-filled buffer.
struct HandshakeReading {
    std::array<char, 256> effectName{};
    std::array<char, 256> vendor{};
    std::array<char, 256> product{};
    VstIntPtr identityAnswer = 0;

    // MivoHost's check: the capability answered exactly 1, name and vendor equal its own texts
    // byte for byte (the product text is fetched and not looked at).
    bool accepted() const
    {
        return identityAnswer == 1 && std::strcmp(effectName.data(), MivoProductName) == 0 &&
               std::strcmp(vendor.data(), MivoMakerName) == 0;
    }
};

inline HandshakeReading readHandshake(const Vst2Effect& effect)
{
    HandshakeReading reading;
    effect.dispatch(effGetEffectName, 0, 0, reading.effectName.data());
    effect.dispatch(effGetVendorString, 0, 0, reading.vendor.data());
    effect.dispatch(effGetProductString, 0, 0, reading.product.data());
    std::string capability = PlugInIdentityCapability;
    reading.identityAnswer = effect.dispatch(effCanDo, 0, 0, capability.data());
    return reading;
}

// MivoHost's start-up after the handshake: effOpen, 48000 Hz, 512 frames, the stored state
// (none: 0 bytes), then the preset the user picked.
inline void startAsMivoHost(const Vst2Effect& effect, VstInt32 program)
{
    effect.dispatch(effOpen);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect.dispatch(effSetBlockSize, 0, 512);
    static const unsigned char noState = 0;
    effect.setChunk(&noState, 0);
    effect.dispatch(effSetProgram, 0, program);
}

// The effect's preset "EBU R128 Normal": -23 LUFS, -1 dBTP.
inline constexpr VstInt32 kEbuR128NormalProgram = 3;

struct JobResult {
    bktest::Channels output;                   // the corrected programme, delay removed (empty when
                                               // the job wrote it to channels of the caller's)
    VstInt32 latencyFrames = -1;               // code 9's value
    VstIntPtr resultsAnswer = 0;               // code 6
    std::array<float, 19> summary{};           // code 6's reply (zero-filled before)
    VstIntPtr settingsAnswer = 0;              // code 7
    std::string settingsText;                  // code 7's reply, returnValue bytes of it
};

// One job over programme (1, 2 or 6 planar channels) at rateHz, as MivoHost runs it.
class MivoHostJob {
public:
    MivoHostJob(const Vst2Effect& effect, const bktest::Channels& programme, int rateHz)
        : effect_(effect), programme_(programme), rateHz_(rateHz), frames_(programme.front().size()),
          inputs_(kHostChannels, std::vector<float>(static_cast<std::size_t>(rateHz))),
          outputs_(kHostChannels, std::vector<float>(static_cast<std::size_t>(rateHz)))
    {
        for (std::size_t c = 0; c < kHostChannels; ++c) {
            inputPointers_[c] = inputs_[c].data();
            outputPointers_[c] = outputs_[c].data();
        }
    }

    VstIntPtr command(HostCommand code, VstInt32 value = 0, double readPosition = 0.0) const
    {
        VstOfflineTask record = commandRecord(code);
        record.value = value;
        record.readPosition = readPosition;
        return effect_.dispatch(effOfflinePrepare, 0, 0, &record);
    }

    // The GUI thread's start of a job: channel count, one second per block, the file's rate,
    // the analysis start with the frame count.
    void start() const
    {
        command(HostCommand::SetChannelCount, static_cast<VstInt32>(programme_.size()));
        effect_.dispatch(effSetBlockSize, 0, rateHz_);
        effect_.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rateHz_));
        command(HostCommand::StartAnalysis, static_cast<VstInt32>(frames_));
    }

    // The corrected programme goes to output (as many channels as the programme, each at least as
    // long) instead of JobResult::output: a caller that runs many jobs keeps one store, as MivoHost
    // writes each block to its file, so that its own allocations stay out of what it measures.
    void writeOutputTo(bktest::Channels& output) { outputStore_ = &output; }

    // The processing thread's passes, then the results and the settings text. betweenPasses (if
    // any) runs on the calling thread once the analysis has finished, before the correction starts.
    JobResult run(const std::function<void()>& betweenPasses = {})
    {
        JobResult result;
        bktest::Channels& output = outputStore_ != nullptr ? *outputStore_ : result.output;
        if (outputStore_ == nullptr)
            output.assign(programme_.size(), std::vector<float>(frames_));
        VstOfflineTask latency = commandRecord(HostCommand::GetLatency);
        const VstInt32 delay = effect_.dispatch(effOfflinePrepare, 0, 0, &latency) == 1 ? latency.value : 0;
        result.latencyFrames = delay;

        // Analysis: the blocks, then the latency's worth of silence.
        feedProgramme([](std::size_t, std::size_t) {});
        feedSilence(delay, [](std::size_t) {});
        command(HostCommand::FinishAnalysis);
        if (betweenPasses)
            betweenPasses();

        // Correction: the same, the first `delay` output frames (the plug-in's delay) dropped, so
        // that the output is as long as the input and lines up with it.
        command(HostCommand::StartCorrection);
        std::size_t written = 0;
        const auto keep = [&](std::size_t from, std::size_t to) {
            // No further than the programme's length, even for a programme shorter than the delay.
            const std::size_t count = std::min(to - from, frames_ - written);
            for (std::size_t c = 0; c < programme_.size(); ++c)
                std::copy_n(outputs_[c].begin() + static_cast<std::ptrdiff_t>(from), count,
                            output[c].begin() + static_cast<std::ptrdiff_t>(written));
            written += count;
        };
        bool first = true;
        feedProgramme([&](std::size_t, std::size_t blockFrames) {
            keep(first ? std::min<std::size_t>(static_cast<std::size_t>(delay), blockFrames) : 0, blockFrames);
            first = false;
        });
        feedSilence(delay, [&](std::size_t blockFrames) { keep(0, blockFrames); });
        command(HostCommand::FinishCorrection);

        VstOfflineTask results = commandRecord(HostCommand::GetResults);
        results.hostOwned = result.summary.data();
        results.returnValue = static_cast<VstInt32>(result.summary.size());
        result.resultsAnswer = effect_.dispatch(effOfflinePrepare, 0, 0, &results);

        std::array<char, 256> text{};
        VstOfflineTask settings = commandRecord(HostCommand::GetSettingsText);
        settings.hostOwned = text.data();
        settings.returnValue = static_cast<VstInt32>(text.size());
        result.settingsAnswer = effect_.dispatch(effOfflinePrepare, 0, 0, &settings);
        result.settingsText.assign(text.data(), static_cast<std::size_t>(std::max(0, settings.returnValue)));
        return result;
    }

private:
    static constexpr std::size_t kHostChannels = 6; // MivoHost always hands over six buffers

    // One processReplacing per second of the programme (the last block short); after each,
    // blockDone(offset, frames).
    template <class BlockDone>
    void feedProgramme(BlockDone blockDone)
    {
        const auto blockFrames = static_cast<std::size_t>(rateHz_);
        for (std::size_t offset = 0; offset < frames_; offset += blockFrames) {
            const std::size_t n = std::min(blockFrames, frames_ - offset);
            for (std::size_t c = 0; c < programme_.size(); ++c)
                std::copy_n(programme_[c].begin() + static_cast<std::ptrdiff_t>(offset), n, inputs_[c].begin());
            process(n);
            blockDone(offset, n);
        }
    }

    template <class BlockDone>
    void feedSilence(VstInt32 frames, BlockDone blockDone)
    {
        if (frames <= 0)
            return;
        for (std::vector<float>& channel : inputs_)
            std::fill(channel.begin(), channel.end(), 0.0f);
        process(static_cast<std::size_t>(frames));
        blockDone(static_cast<std::size_t>(frames));
    }

    void process(std::size_t frames)
    {
        AEffect* aeffect = effect_.get();
        aeffect->processReplacing(aeffect, inputPointers_.data(), outputPointers_.data(), static_cast<VstInt32>(frames));
    }

    const Vst2Effect& effect_;
    const bktest::Channels& programme_;
    int rateHz_;
    std::size_t frames_;
    bktest::Channels inputs_;
    bktest::Channels outputs_;
    std::array<float*, kHostChannels> inputPointers_{};
    std::array<float*, kHostChannels> outputPointers_{};
    bktest::Channels* outputStore_ = nullptr; // the caller's, or null for JobResult::output
};

} // namespace mivotest
