/*
 * Implements the host side of one effect instance. Three nested adapters (Controller, Automation
 * and Transport) each hold a reference back to the HostedEffect. They route the instance's calls
 * into its log, its request queues, its packet list and its atomics. Set-value requests wait in
 * pending_ until pump applies them. Posted packets wait in packets_ until deliverPackets copies
 * them into the context record. The chunk helpers use buffers of exactly the stated size, so an
 * overrun shows up in the sanitizer.
 */
#include "HostedEffect.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fakeaax {

namespace {

std::string numberText(double value)
{
    // The shortest text that reads back as the value: 0.75, 1.
    char text[32];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // value: 0.75 stays "0.75" and 1.0 prints "1". Any double fits in 32 bytes, so "?" appears
    // only when to_chars reports an error.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

// Records the question `kind.operation()` and answers `value` into `out` unless the script refuses.
template <class Value>
mivoaax::Result answer(CallLog& log, const char* kind, const char* operation, Value* out, Value value)
{
    // The kind doubles as the object name, so the call shows as "controller.GetSampleRate()" and
    // is refused under that same name. On refusal *out is left untouched.
    const mivoaax::Result result = log.call(kind, kind, operation, "");
    if (result == mivoaax::kSuccess) {
        *out = value;
    }
    return result;
}

} // namespace

class HostedEffect::Controller final : public mivoaax::IController {
public:
    explicit Controller(HostedEffect& host) : host_(host) {}

    mivoaax::Result GetSampleRate(double* sampleRateHz) override
    {
        return answer(host_.log_, "controller", "GetSampleRate", sampleRateHz, host_.setup_.sampleRateHz);
    }

    mivoaax::Result GetInputStemFormat(mivoaax::StemFormat* format) override
    {
        return answer(host_.log_, "controller", "GetInputStemFormat", format, host_.setup_.inputStemFormat);
    }

    mivoaax::Result PostPacket(mivoaax::ContextField field, const void* data, std::uint32_t sizeInBytes) override
    {
        // Only the field and the size are logged. The bytes are copied only on success, so a
        // refused packet never reaches packets_ or deliverPackets.
        const mivoaax::Result result = host_.log_.call("controller", "controller", "PostPacket",
                                                       std::to_string(field) + ", " + std::to_string(sizeInBytes));
        if (result == mivoaax::kSuccess) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            // The bytes are copied while the call is still running, so nothing held afterwards
            // points into the instance's buffer.
            host_.packets_.push_back({field, std::vector<unsigned char>(bytes, bytes + sizeInBytes)});
        }
        return result;
    }

private:
    HostedEffect& host_;
};

class HostedEffect::Automation final : public mivoaax::IAutomationDelegate {
public:
    explicit Automation(HostedEffect& host) : host_(host) {}

    mivoaax::Result PostSetValueRequest(const char* id, double normalized) override
    {
        const mivoaax::Result result = host_.log_.call("automation", "automation", "PostSetValueRequest",
                                                       quotedText(id) + ", " + numberText(normalized));
        if (result == mivoaax::kSuccess) {
            // An accepted request joins both the pending queue, which pump drains, and requests_,
            // which keeps the full history. A refused one joins neither.
            host_.pending_.push_back({id, normalized});
            host_.requests_.push_back({id, normalized});
        }
        return result;
    }

    mivoaax::Result PostTouchRequest(const char* id) override
    {
        // Touch and release are only logged and answered; they change no queue.
        return host_.log_.call("automation", "automation", "PostTouchRequest", quotedText(id));
    }

    mivoaax::Result PostReleaseRequest(const char* id) override
    {
        return host_.log_.call("automation", "automation", "PostReleaseRequest", quotedText(id));
    }

private:
    HostedEffect& host_;
};

class HostedEffect::Transport final : public mivoaax::ITransport {
public:
    // The transport's own refusal code. Transport calls bypass the log and script, so
    // setup_.transportAnswers is the only way to refuse them.
    static constexpr mivoaax::Result kRefused = -1;

    explicit Transport(HostedEffect& host) : host_(host) {}

    mivoaax::Result GetCurrentTempo(double* beatsPerMinute) override
    {
        // The question is counted even when it is refused. The counter is atomic because the
        // transport is asked on the render thread.
        ++host_.tempoQuestions_;
        if (!host_.setup_.transportAnswers) {
            return kRefused;
        }
        *beatsPerMinute = host_.tempoBpm_;
        return mivoaax::kSuccess;
    }

    mivoaax::Result IsTransportPlaying(bool* playing) override
    {
        ++host_.playingQuestions_;
        if (!host_.setup_.transportAnswers) {
            return kRefused;
        }
        *playing = host_.playing_;
        return mivoaax::kSuccess;
    }

private:
    HostedEffect& host_;
};

// This relies on declaration order. setup_ is declared before log_, tempoBpm_ and playing_, so
// those are initialised from the member rather than from the moved-from parameter.
HostedEffect::HostedEffect(InstanceReference instance, EffectHostSetup setup)
    : instance_(std::move(instance)),
      effect_(static_cast<mivoaax::IEffectParameters*>(instance_.get())),
      setup_(std::move(setup)),
      log_(setup_.script),
      tempoBpm_(setup_.tempoBpm),
      playing_(setup_.playing),
      controller_(std::make_unique<Controller>(*this)),
      automation_(std::make_unique<Automation>(*this)),
      transport_(std::make_unique<Transport>(*this))
{
    // The check comes after the adapters are built. If it throws, the members already made are
    // destroyed as the constructor unwinds, and the destructor's Uninitialize never runs.
    if (effect_ == nullptr) {
        throw std::invalid_argument("no effect-parameters object to host");
    }
}

HostedEffect::~HostedEffect()
{
    // Called whether or not initialize ran or succeeded.
    effect_->Uninitialize();
}

mivoaax::Result HostedEffect::initialize()
{
    mivoaax::EffectHostInterfaces interfaces;
    // A setup flag set to false passes a null interface, so the instance sees that interface as
    // absent. The adapter objects exist either way.
    interfaces.controller = setup_.controller ? controller_.get() : nullptr;
    interfaces.automation = setup_.automation ? automation_.get() : nullptr;
    interfaces.transport = setup_.transport ? transport_.get() : nullptr;
    return effect_->Initialize(interfaces);
}

int HostedEffect::pump()
{
    int applied = 0;
    // The instance may post further requests while one is applied: they join the queue. A bound
    // keeps an instance that answers every update with a new request from hanging the test.
    constexpr int kMostRequests = 10000;
    // Example: one pending request whose update makes the instance post another. The loop applies
    // the first, the new one is appended during the update, the loop applies it next, and pump
    // answers 2.
    while (!pending_.empty() && applied < kMostRequests) {
        // The request is copied out and erased before the update runs. A request posted during the
        // update then lands behind the remaining ones, and no reference into pending_ is held
        // while the queue grows. Erasing from the front keeps first-in, first-out order.
        const SetValueRequest request = pending_.front();
        pending_.erase(pending_.begin());
        effect_->UpdateParameterNormalizedValue(request.id.c_str(), request.normalized,
                                                mivoaax::ParameterUpdateSource::Automation);
        ++applied;
    }
    return applied;
}

ContextRecord& HostedEffect::record(int channels, std::int32_t maxFrames)
{
    // The arguments matter only on the first call. Later calls get the existing record whatever
    // sizes they pass.
    if (record_ == nullptr) {
        record_ = std::make_unique<ContextRecord>(channels, maxFrames);
    }
    return *record_;
}

int HostedEffect::deliverPackets()
{
    int taken = 0;
    // If no record exists yet, this makes one with the defaults of 2 channels and 512 frames.
    ContextRecord& target = record();
    // delivered_ persists across calls, so each packet is offered only once. A packet the record
    // rejects is passed over and never offered again.
    for (; delivered_ < packets_.size(); ++delivered_) {
        const PostedPacket& packet = packets_[delivered_];
        if (target.deliver(packet.field, packet.bytes.data(), static_cast<std::uint32_t>(packet.bytes.size()))) {
            ++taken;
        }
    }
    return taken;
}

std::vector<std::string> HostedEffect::parameterIds() const
{
    std::int32_t count = 0;
    // The result is not checked. If the question is refused, count stays 0 and the list comes back
    // empty.
    effect_->GetNumberOfParameters(&count);
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < count; ++i) {
        char id[64];
        // Ids the instance fails to give are skipped, so the list can be shorter than count.
        if (effect_->GetParameterIDFromIndex(i, id, sizeof id) == mivoaax::kSuccess) {
            ids.emplace_back(id);
        }
    }
    return ids;
}

std::string HostedEffect::parameterName(const std::string& id) const
{
    char name[64];
    // An empty name means the instance refused.
    return effect_->GetParameterName(id.c_str(), name, sizeof name) == mivoaax::kSuccess ? name : "";
}

std::optional<double> HostedEffect::value(const std::string& id) const
{
    double normalized = -1.0;
    if (effect_->GetParameterNormalizedValue(id.c_str(), &normalized) != mivoaax::kSuccess) {
        // On failure nothing is returned, so the -1 placeholder never reaches the caller.
        return std::nullopt;
    }
    return normalized;
}

std::optional<std::string> HostedEffect::valueText(const std::string& id, double normalized,
                                                   std::int32_t maxLength) const
{
    // The buffer is prefilled with 'x' rather than zeros, so the text read back ends only at a
    // terminator the instance wrote itself.
    std::vector<char> text(static_cast<std::size_t>(maxLength) + 1, 'x');
    if (effect_->GetParameterStringFromValue(id.c_str(), normalized, text.data(), maxLength) != mivoaax::kSuccess) {
        return std::nullopt;
    }
    return std::string(text.data());
}

std::string HostedEffect::masterBypassId() const
{
    char id[64];
    return effect_->GetMasterBypassParameter(id, sizeof id) == mivoaax::kSuccess ? id : "";
}

TakenChunk HostedEffect::finishChunk(mivoaax::ChunkId id, TakenChunk taken)
{
    // Exactly the announced size: a write past it is a heap overflow the sanitizer reports.
    std::unique_ptr<unsigned char[]> space(new unsigned char[taken.announcedSize == 0 ? 1 : taken.announcedSize]);
    // GetChunk is told the announced size through sizeInBytes and may lower it. The bytes are kept
    // only when its final size lies between 0 and announcedSize. Example: announced 40 and left at
    // 32 keeps 32 bytes; a negative size, or 48, keeps none.
    taken.record.sizeInBytes = static_cast<std::int32_t>(taken.announcedSize);
    taken.record.data = space.get();
    taken.result = effect_->GetChunk(id, &taken.record);
    if (taken.record.sizeInBytes >= 0 && static_cast<std::uint32_t>(taken.record.sizeInBytes) <= taken.announcedSize) {
        taken.bytes.assign(reinterpret_cast<const char*>(space.get()), static_cast<std::size_t>(taken.record.sizeInBytes));
    }
    // space is freed on return, so the returned record must not keep pointing at it.
    taken.record.data = nullptr;
    return taken;
}

namespace {

// A chunk record over a buffer of exactly the chunk's size: a read past it is reported by the
// sanitizer.
class ExactChunk {
public:
    // An empty chunk still gets a one-byte buffer, and the memcpy then copies nothing.
    ExactChunk(mivoaax::ChunkId id, const std::string& bytes)
        : bytes_(new unsigned char[bytes.empty() ? 1 : bytes.size()])
    {
        std::memcpy(bytes_.get(), bytes.data(), bytes.size());
        record.chunkId = id;
        record.sizeInBytes = static_cast<std::int32_t>(bytes.size());
        record.data = bytes_.get();
    }

    mivoaax::ChunkRecord record;

private:
    std::unique_ptr<unsigned char[]> bytes_;
};

} // namespace

mivoaax::Result HostedEffect::setChunk(mivoaax::ChunkId id, const std::string& bytes)
{
    // The chunk and its buffer live only until SetChunk returns.
    ExactChunk chunk(id, bytes);
    return effect_->SetChunk(id, &chunk.record);
}

std::pair<mivoaax::Result, bool> HostedEffect::compareChunk(mivoaax::ChunkId id, const std::string& bytes)
{
    ExactChunk chunk(id, bytes);
    bool equal = false;
    // equal starts false, so if the instance returns without setting isEqual, the pair reads as
    // not equal.
    const mivoaax::Result result = effect_->CompareActiveChunk(&chunk.record, &equal);
    return {result, equal};
}

} // namespace fakeaax
