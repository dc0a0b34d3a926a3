// The library's base of an instance's parameters object: host parameters, chunks, notifications and the link between the host's render calls and the instance.
#pragma once

#include "AAXPacket.h"
#include "AAXParameterManager.h"
#include "HostObject.h"
#include "IEffectParameters.h"

#include <string>
#include <string_view>

namespace mivoaax {

// The identifier every effect gives its Master Bypass parameter.
inline constexpr const char* kMasterBypassID = "MasterBypassID";
// The chunk of the default chunk handling: every host parameter's normalised value.
inline constexpr ChunkId kParameterValuesChunkId = fourCharCode("prmv");
inline constexpr const char* kParameterValuesChunkName = "Parameter Values";

// The default behaviour of every operation of IEffectParameters over a parameter manager. An
// effect derives from it, adds its parameters in EffectInit and overrides what it does otherwise.
//
// Parameter values: SetParameterNormalizedValue posts a value request to the host's automation and
// changes nothing itself; the host's UpdateParameterNormalizedValue stores the value. Without the
// host's automation there is nobody to answer, so SetParameterNormalizedValue hands the value to
// UpdateParameterNormalizedValue at once. Values from the host are clamped to 0 to 1; a NaN is
// refused with kErrorInvalidValue.
//
// Default chunks: one chunk, kParameterValuesChunkId, that holds one line "<id> <value>" per host
// parameter (the value normalised, in the C locale, exact to the last bit). SetChunk reads it whole
// before it sets anything and sets the values through SetParameterNormalizedValue.
//
// Packets: the effect registers, in EffectInit, which parameter makes which packet for which
// private-data field of its context record. Every registered packet is posted through the host's
// controller once EffectInit has succeeded, and again after each change of its parameter, so the
// record holds the current data from the first render call on.
//
// Reference counted, and counted while it lives. Threads as IEffectParameters says.
class AAX_CEffectParameters : public HostObject<IEffectParameters> {
public:
    // Keeps the host's interfaces, runs EffectInit and, when it succeeds, posts every packet.
    Result Initialize(const EffectHostInterfaces& host) override;
    Result Uninitialize() override;

    Result GetNumberOfParameters(std::int32_t* count) override;
    Result GetParameterIDFromIndex(std::int32_t index, char* id, std::int32_t capacityInBytes) override;
    Result GetParameterIndex(const char* id, std::int32_t* index) override;
    // kMasterBypassID while the effect has such a parameter; otherwise the empty text and
    // kErrorUnknownParameter.
    Result GetMasterBypassParameter(char* id, std::int32_t capacityInBytes) override;
    Result GetParameterName(const char* id, char* name, std::int32_t capacityInBytes) override;
    Result GetParameterValueKind(const char* id, ParameterValueKind* kind) override;
    Result GetParameterIsAutomatable(const char* id, bool* automatable) override;
    Result GetParameterNumberOfSteps(const char* id, std::int32_t* steps) override;
    Result GetParameterType(const char* id, ParameterType* type) override;
    Result GetParameterDefaultNormalizedValue(const char* id, double* normalized) override;
    Result GetParameterNormalizedValue(const char* id, double* normalized) override;
    // The request to the host's automation (its answer is returned), or without it
    // UpdateParameterNormalizedValue(id, value, Unspecified).
    Result SetParameterNormalizedValue(const char* id, double normalized) override;
    // Stores the value, then posts the parameter's packets.
    Result UpdateParameterNormalizedValue(const char* id, double normalized, ParameterUpdateSource source) override;
    Result GetParameterValueFromString(const char* id, double* normalized, const char* text) override;
    Result GetParameterStringFromValue(const char* id, double normalized, char* text, std::int32_t maxLength) override;
    // Passed to the host's automation; kSuccess without it.
    Result TouchParameter(const char* id) override;
    Result ReleaseParameter(const char* id) override;

    Result GetNumberOfChunks(std::int32_t* count) override;
    Result GetChunkIDFromIndex(std::int32_t index, ChunkId* id) override;
    // Makes the chunk and keeps it for the GetChunk that follows (see PendingChunk). Another
    // identifier: kErrorStateChunk.
    Result GetChunkSize(ChunkId id, std::uint32_t* sizeInBytes) override;
    // The chunk kept by GetChunkSize, else made afresh; kErrorChunkSpace when the record's space is
    // smaller. Another identifier: kErrorStateChunk.
    Result GetChunk(ChunkId id, ChunkRecord* chunk) override;
    // kErrorStateChunk, and nothing set, for another identifier or a chunk that does not read.
    Result SetChunk(ChunkId id, const ChunkRecord* chunk) override;
    // isEqual: every value the chunk holds equals the parameter's. A chunk of another identifier
    // or one that does not read cannot be shown equal: isEqual false, kSuccess.
    Result CompareActiveChunk(const ChunkRecord* chunk, bool* isEqual) override;

    // Nothing to do by default: kSuccess.
    Result NotificationReceived(NotificationType type, const void* data, std::uint32_t sizeInBytes) override;

protected:
    ~AAX_CEffectParameters() override = default;

    // The effect's own set-up, called by Initialize with the host's interfaces in place. kSuccess.
    virtual Result EffectInit();

    // The packet of parameter `id` for context field `field`, made by `generator` (see
    // PacketDispatcher::registerPacket). Called from EffectInit.
    Result registerPacket(std::string id, ContextField field, PacketGenerator generator);

    ParameterManager& parameterManager() { return parameters_; }
    const ParameterManager& parameterManager() const { return parameters_; }
    // The host's interfaces from Initialize to Uninitialize; null when the host gave none.
    IController* controller() const { return host_.controller; }
    IAutomationDelegate* automationDelegate() const { return host_.automation; }
    ITransport* transport() const { return host_.transport; }

private:
    std::string parameterValuesText() const;
    // A touch or release of a host parameter to the host's automation (kSuccess without it).
    Result postEdit(const char* id, Result (IAutomationDelegate::*post)(const char*));

    ParameterManager parameters_;
    PacketDispatcher packets_;
    EffectHostInterfaces host_;
    PendingChunk pendingChunk_;
};

} // namespace mivoaax
