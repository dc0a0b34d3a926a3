// The fake host's side of one effect instance: its controller, automation and transport, the
// parameter requests the instance posts (queued, and applied on a pump as a host applies them on
// its own time), and the chunk calls as a host makes them.
#pragma once

#include "ContextRecord.h"
#include "FakeAaxHost.h"
#include "HostCallLog.h"
#include "IEffectParameters.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fakeaax {

// What the host offers the instance. Each interface can be left out; a controller's answers can be
// refused through the script ("controller.GetSampleRate", "controller.GetInputStemFormat",
// "controller.PostPacket", "automation.PostSetValueRequest" ...). The transport is asked on the
// render thread: it logs nothing and answers from atomics, or refuses when told to.
struct EffectHostSetup {
    bool controller = true;
    bool automation = true;
    bool transport = true;
    double sampleRateHz = 44100.0;
    mivoaax::StemFormat inputStemFormat = mivoaax::AAX_eStemFormat_Stereo;
    double tempoBpm = 120.0;
    bool playing = false;
    bool transportAnswers = true;
    HostScript script;
};

struct SetValueRequest {
    std::string id;
    double normalized;
};

struct PostedPacket {
    mivoaax::ContextField field;
    std::vector<unsigned char> bytes;
};

// One chunk as the host took it.
struct TakenChunk {
    mivoaax::Result result = mivoaax::kSuccess;
    std::uint32_t announcedSize = 0; // GetChunkSize's answer
    mivoaax::ChunkRecord record;     // as GetChunk left it (its data pointer is not kept)
    std::string bytes;               // the data GetChunk wrote, record.sizeInBytes of them

    std::string name() const { return record.name; }
};

class HostedEffect {
public:
    // Takes the host's reference to an effect-parameters object. Empty references are refused
    // with std::invalid_argument.
    HostedEffect(InstanceReference instance, EffectHostSetup setup = {});
    ~HostedEffect();
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    mivoaax::IEffectParameters& effect() const { return *effect_; }
    // Initialize with the interfaces the setup offers.
    mivoaax::Result initialize();

    // Every call the instance made into the host, in order: "controller.GetSampleRate()",
    // "automation.PostSetValueRequest("par1", 0.5)", "automation.PostTouchRequest("par1")" ...
    const CallLog& log() const { return log_; }
    // The value requests not yet applied, oldest first.
    const std::vector<SetValueRequest>& pendingRequests() const { return pending_; }
    // Applies the pending requests in order with UpdateParameterNormalizedValue (source
    // Automation), also those the instance posts meanwhile; answers how many were applied.
    int pump();
    // Every request ever posted, in order.
    const std::vector<SetValueRequest>& requests() const { return requests_; }
    const std::vector<PostedPacket>& packets() const { return packets_; }
    void setTempo(double bpm) { tempoBpm_ = bpm; }
    void setPlaying(bool playing) { playing_ = playing; }
    // How often the instance asked the transport for its tempo and for whether it plays.
    int tempoQuestions() const { return tempoQuestions_; }
    int playingQuestions() const { return playingQuestions_; }

    // ---- The instance's context record ----
    // The record for a component of `channels` channels and blocks of up to maxFrames frames, made
    // on the first call (later calls answer the same record).
    ContextRecord& record(int channels = 2, std::int32_t maxFrames = 512);
    // Copies every packet posted since the last delivery into the record, in posting order, as a
    // host does before a render call; answers how many the record took.
    int deliverPackets();

    // ---- Parameter questions as a host asks them ----
    std::vector<std::string> parameterIds() const;
    std::string parameterName(const std::string& id) const;
    // The instance's value of id, read through GetParameterNormalizedValue (nothing on failure).
    std::optional<double> value(const std::string& id) const;
    // The text of a normalised value (maxLength bytes at most), or nothing on failure.
    std::optional<std::string> valueText(const std::string& id, double normalized, std::int32_t maxLength = 64) const;
    std::string masterBypassId() const;

    // ---- Chunks as a host handles them ----
    // GetChunkSize, then a buffer of exactly that size, then GetChunk. `between` runs between the
    // two calls (a state change while the host allocates).
    template <class Between>
    TakenChunk takeChunk(mivoaax::ChunkId id, Between&& between);
    TakenChunk takeChunk(mivoaax::ChunkId id)
    {
        return takeChunk(id, [] {});
    }
    mivoaax::Result setChunk(mivoaax::ChunkId id, const std::string& bytes);
    // CompareActiveChunk of a chunk of id holding bytes: the result and isEqual.
    std::pair<mivoaax::Result, bool> compareChunk(mivoaax::ChunkId id, const std::string& bytes);

private:
    class Controller;
    class Automation;
    class Transport;

    TakenChunk finishChunk(mivoaax::ChunkId id, TakenChunk taken);

    InstanceReference instance_;
    mivoaax::IEffectParameters* effect_;
    EffectHostSetup setup_;
    CallLog log_;
    std::vector<SetValueRequest> pending_;
    std::vector<SetValueRequest> requests_;
    std::vector<PostedPacket> packets_;
    std::size_t delivered_ = 0;
    std::unique_ptr<ContextRecord> record_;
    std::atomic<double> tempoBpm_;
    std::atomic<bool> playing_;
    std::atomic<int> tempoQuestions_{0};
    std::atomic<int> playingQuestions_{0};
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<Automation> automation_;
    std::unique_ptr<Transport> transport_;
};

template <class Between>
TakenChunk HostedEffect::takeChunk(mivoaax::ChunkId id, Between&& between)
{
    TakenChunk taken;
    taken.result = effect_->GetChunkSize(id, &taken.announcedSize);
    if (taken.result != mivoaax::kSuccess) {
        return taken;
    }
    between();
    return finishChunk(id, std::move(taken));
}

// An effect-parameters object of Object, made as a create procedure makes it.
template <class Object>
InstanceReference makeInstance()
{
    return InstanceReference(mivoaax::createHostObject<Object>());
}

} // namespace fakeaax
