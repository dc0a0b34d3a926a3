#pragma once

// A recording stand-in for the Mv6n effect as MivoHost drives it: an AEffect whose dispatcher and
// processReplacing write every call into a log of short texts (the order is what the tests read),
// answer the identity questions and the private commands as a test sets them, and delay the audio
// by the latency it announces, as the real plug-in does. With the host's latency cut, the output
// is then the input again, sample for sample.
//
// Log entries: "open", "close", "rate 48000", "block 512", "setChunk 3", "getChunk", "canDo <text>",
// "name", "vendor", "product", "process <frames>", "editGetRect", "editOpen", "editClose",
// "editIdle", what a test notes itself (note), and for the private commands "cmd<code>" with
// the argument where the command has one: "cmd0 2", "cmd1 0.6666667", "cmd2 96000"; other opcodes
// "op<opcode>". getParameter answers from parameters and is not logged; the threads that called
// it, and the first sample of each host channel of every processReplacing, are kept apart.

#include "AEffect.h"
#include "MivoHostProtocol.h"
#include "VstOfflineTask.h"
#include "VstOpcodes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FakeMv6nEffect
{
public:
    FakeMv6nEffect()
    {
        std::memset(&effect, 0, sizeof(effect));
        effect.magic = kEffectMagic;
        effect.dispatcher = &dispatchCall;
        effect.getParameter = &getParameterCall;
        effect.processReplacing = &processCall;
        effect.numInputs = 6;
        effect.numOutputs = 6;
        effect.flags = effFlagsCanReplacing | effFlagsProgramChunks;
        effect.object = this;
        results.fill(0.0f);
        results[0] = -23.0f;
        results[1] = 5.0f;
        parameters[kSurroundOrderId] = 0.5f;  // SMPTE/ITU, the plug-in's default; the others 0
    }

    // The id of "Surr. Ch. Order" among parameters.
    static constexpr std::size_t kSurroundOrderId = 7;

    AEffect effect;

    // Identity answers.
    std::string effectName = "Mv6n Sonequal";
    std::string vendorName = "Brannock";
    std::string productName = "Product Name";
    VstIntPtr identityAnswer = 1;  // effCanDo(PlugInIdentityCapability)
    // Command answers.
    VstInt32 latency = 31;         // GetLatency's reply; also the audio's delay
    bool answerLatency = true;     // false: GetLatency refused (0)
    bool refuseResults = false;    // GetResults answers 0 and copies nothing
    std::array<float, kLoudnessSummaryWordCount> results{};
    // The normalised values getParameter answers (ids 0 to 7; others answer 0). Written by the
    // test, read by the host on its own threads.
    std::array<std::atomic<float>, 8> parameters;
    // The chunk effGetChunk hands out.
    std::vector<unsigned char> chunk = {9, 8, 7};
    // Called inside every processReplacing, after the call is logged (a test may hold the pass).
    std::function<void()> onProcess;
    // The editor's rectangle effEditGetRect hands out; none: the call answers 0.
    std::optional<ERect> editorRect;
    // The window handle of the last effEditOpen.
    void* editorParent = nullptr;

    // Adds an entry of the test's own, in order with the effect's calls.
    void note(const std::string& entry) { record(entry); }

    std::vector<std::string> log() const
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    // The log entries after the first that equals `from` (all of them when none does).
    std::vector<std::string> logAfter(const std::string& from) const
    {
        const std::vector<std::string> all = log();
        const auto found = std::find(all.begin(), all.end(), from);
        return found == all.end() ? all : std::vector<std::string>(found + 1, all.end());
    }
    void clearLog()
    {
        std::lock_guard lock(mutex_);
        log_.clear();
    }
    // The bytes of the last effSetChunk.
    std::vector<unsigned char> receivedChunk() const
    {
        std::lock_guard lock(mutex_);
        return receivedChunk_;
    }
    // The first sample of each host input channel in every processReplacing, in order.
    std::vector<std::array<float, 6>> firstInputSamples() const
    {
        std::lock_guard lock(mutex_);
        return firstInputSamples_;
    }
    // The threads that called getParameter, in order.
    std::vector<std::thread::id> parameterReaders() const
    {
        std::lock_guard lock(mutex_);
        return parameterReaders_;
    }
    bool closed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // Blocks until the log holds entry (or the wait gives up after seconds).
    bool waitFor(const std::string& entry, int seconds = 20) const
    {
        std::unique_lock lock(mutex_);
        return logged_.wait_for(lock, std::chrono::seconds(seconds), [&] {
            return std::find(log_.begin(), log_.end(), entry) != log_.end();
        });
    }

private:
    static FakeMv6nEffect& self(AEffect* effect) { return *static_cast<FakeMv6nEffect*>(effect->object); }

    static VstIntPtr dispatchCall(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        return self(effect).dispatch(opcode, index, value, ptr, opt);
    }
    static void processCall(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
    {
        self(effect).process(inputs, outputs, frames);
    }
    static float getParameterCall(AEffect* effect, VstInt32 index)
    {
        FakeMv6nEffect& fake = self(effect);
        {
            std::lock_guard lock(fake.mutex_);
            fake.parameterReaders_.push_back(std::this_thread::get_id());
        }
        return index >= 0 && static_cast<std::size_t>(index) < fake.parameters.size()
                   ? fake.parameters[static_cast<std::size_t>(index)].load()
                   : 0.0f;
    }

    void record(const std::string& entry)
    {
        {
            std::lock_guard lock(mutex_);
            log_.push_back(entry);
        }
        logged_.notify_all();
    }

    static std::string number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.7g", value);
        return text;
    }

    static void copyText(void* ptr, const std::string& text)
    {
        // The host's buffers hold 256 bytes; a longer text fills one without a terminating zero.
        std::memcpy(ptr, text.data(), std::min<std::size_t>(text.size(), 256));
    }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        switch (opcode) {
        case effOpen:
            record("open");
            return 0;
        case effClose: {
            record("close");
            std::lock_guard lock(mutex_);
            closed_ = true;
            return 0;
        }
        case effSetSampleRate:
            record("rate " + number(opt));
            rate_ = opt;
            return 0;
        case effSetBlockSize:
            record("block " + std::to_string(value));
            return 0;
        case effSetChunk: {
            record("setChunk " + std::to_string(value));
            std::lock_guard lock(mutex_);
            const auto* bytes = static_cast<const unsigned char*>(ptr);
            receivedChunk_.assign(bytes, bytes + value);
            return 0;
        }
        case effGetChunk:
            record("getChunk");
            *static_cast<void**>(ptr) = chunk.data();
            return static_cast<VstIntPtr>(chunk.size());
        case effGetEffectName:
            record("name");
            copyText(ptr, effectName);
            return 1;
        case effGetVendorString:
            record("vendor");
            copyText(ptr, vendorName);
            return 1;
        case effGetProductString:
            record("product");
            copyText(ptr, productName);
            return 1;
        case effCanDo:
            record(std::string("canDo ") + static_cast<const char*>(ptr));
            return std::strcmp(static_cast<const char*>(ptr), PlugInIdentityCapability) == 0 ? identityAnswer : 0;
        case effOfflinePrepare:
            return command(*static_cast<VstOfflineTask*>(ptr));
        case effEditGetRect:
            record("editGetRect");
            if (!editorRect) {
                return 0;
            }
            *static_cast<ERect**>(ptr) = &*editorRect;
            return 1;
        case effEditOpen:
            record("editOpen");
            editorParent = ptr;
            return 1;
        case effEditClose:
            record("editClose");
            return 0;
        case effEditIdle:
            record("editIdle");
            return 0;
        default:
            record("op" + std::to_string(opcode) + " " + std::to_string(index));
            return 0;
        }
    }

    VstIntPtr command(VstOfflineTask& record)
    {
        const std::string code = "cmd" + std::to_string(record.index);
        switch (static_cast<HostCommand>(record.index)) {
        case HostCommand::SetChannelCount:
        case HostCommand::StartAnalysis:
            this->record(code + " " + std::to_string(record.value));
            if (static_cast<HostCommand>(record.index) == HostCommand::StartAnalysis) {
                resetDelay();
            }
            return 1;
        case HostCommand::ResetResults:
            this->record(code + " " + number(static_cast<float>(record.readPosition)));
            return 1;
        case HostCommand::StartCorrection:
            this->record(code);
            resetDelay();
            return 1;
        case HostCommand::GetResults:
            this->record(code + " " + std::to_string(record.returnValue));
            if (refuseResults || record.hostOwned == nullptr || record.returnValue < kLoudnessSummaryWordCount) {
                return 0;
            }
            std::memcpy(record.hostOwned, results.data(), sizeof(float) * kLoudnessSummaryWordCount);
            return 1;
        case HostCommand::GetLatency:
            this->record(code);
            if (!answerLatency) {
                return 0;
            }
            record.value = latency;
            return 1;
        default:
            this->record(code);
            return 1;
        }
    }

    void resetDelay()
    {
        std::lock_guard lock(mutex_);
        for (auto& line : delayLines_) {
            line.assign(static_cast<std::size_t>(std::max(latency, 0)), 0.0f);
        }
    }

    // out = in delayed by `latency` frames, continuing across calls.
    void process(float** inputs, float** outputs, VstInt32 frames)
    {
        record("process " + std::to_string(frames));
        if (onProcess) {
            onProcess();
        }
        std::lock_guard lock(mutex_);
        std::array<float, 6> first{};
        for (std::size_t channel = 0; channel < first.size() && frames > 0; ++channel) {
            first[channel] = inputs[channel][0];
        }
        firstInputSamples_.push_back(first);
        for (std::size_t channel = 0; channel < delayLines_.size(); ++channel) {
            std::vector<float>& line = delayLines_[channel];
            line.insert(line.end(), inputs[channel], inputs[channel] + frames);
            std::copy_n(line.begin(), frames, outputs[channel]);
            line.erase(line.begin(), line.begin() + frames);
        }
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable logged_;
    std::vector<std::string> log_;
    std::vector<unsigned char> receivedChunk_;
    std::vector<std::array<float, 6>> firstInputSamples_;
    std::vector<std::thread::id> parameterReaders_;
    bool closed_ = false;
    float rate_ = 0.0f;
    std::array<std::vector<float>, 6> delayLines_;
};
