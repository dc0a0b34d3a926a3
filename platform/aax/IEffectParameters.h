// What the host sees of an instance's parameters object: host parameters, chunks, notifications and the link between the host's render calls and the instance.
#pragma once

#include "AAXChunk.h"
#include "AAXNotifications.h"
#include "AAXParameter.h"
#include "AAXResult.h"
#include "HostObject.h"
#include "IAutomationDelegate.h"
#include "IController.h"
#include "ITransport.h"

#include <cstdint>

namespace mivoaax {

// The host's interfaces for one instance; any of them may be missing (null).
struct EffectHostInterfaces {
    IController* controller = nullptr;
    IAutomationDelegate* automation = nullptr;
    ITransport* transport = nullptr;
};

// Where a value the host hands to UpdateParameterNormalizedValue comes from.
enum class ParameterUpdateSource : std::int32_t {
    Unspecified = 0,
    Automation = 1, // the host's answer to a value request, or its automation playback
    Chunk = 2,      // a state the host restores
};

// Made by the create procedure of kind ProcPtrKind::EffectParameters.
//
// The host calls Initialize once after creation and before anything else, and Uninitialize before
// its last Release. Every other operation runs on the host's non-real-time threads, one at a time.
// Identifiers and texts are UTF-8; the identifiers the host passes need to live only for the call.
// Texts go out into the host's buffers (capacity in bytes, the terminating zero included), cut to
// fit. No operation throws.
class IEffectParameters : public IHostObject {
public:
    // Keeps the host's interfaces (valid until Uninitialize) and sets the instance up: its
    // parameters, its format. Answers the set-up's result.
    virtual Result Initialize(const EffectHostInterfaces& host) = 0;
    // The host's interfaces are no longer used.
    virtual Result Uninitialize() = 0;

    // ---- Host parameters (kErrorUnknownParameter for an identifier that names none) ----
    virtual Result GetNumberOfParameters(std::int32_t* count) = 0;
    // The identifier of the index-th parameter.
    virtual Result GetParameterIDFromIndex(std::int32_t index, char* id, std::int32_t capacityInBytes) = 0;
    virtual Result GetParameterIndex(const char* id, std::int32_t* index) = 0;
    // The identifier of the parameter that bypasses the whole instance.
    virtual Result GetMasterBypassParameter(char* id, std::int32_t capacityInBytes) = 0;
    virtual Result GetParameterName(const char* id, char* name, std::int32_t capacityInBytes) = 0;
    virtual Result GetParameterValueKind(const char* id, ParameterValueKind* kind) = 0;
    virtual Result GetParameterIsAutomatable(const char* id, bool* automatable) = 0;
    virtual Result GetParameterNumberOfSteps(const char* id, std::int32_t* steps) = 0;
    virtual Result GetParameterType(const char* id, ParameterType* type) = 0;
    virtual Result GetParameterDefaultNormalizedValue(const char* id, double* normalized) = 0;
    virtual Result GetParameterNormalizedValue(const char* id, double* normalized) = 0;
    // The instance wants a value: it goes to the host as a request, and the value changes when the
    // host answers with UpdateParameterNormalizedValue.
    virtual Result SetParameterNormalizedValue(const char* id, double normalized) = 0;
    // The host sets the value (0 to 1; kErrorInvalidValue for a NaN).
    virtual Result UpdateParameterNormalizedValue(const char* id, double normalized, ParameterUpdateSource source) = 0;
    // A typed text as a normalised value; kErrorValueText when the text does not read.
    virtual Result GetParameterValueFromString(const char* id, double* normalized, const char* text) = 0;
    // The text of a normalised value, at most maxLength bytes (the buffer holds maxLength + 1).
    virtual Result GetParameterStringFromValue(const char* id, double normalized, char* text, std::int32_t maxLength) = 0;
    // An edit of the parameter begins and ends: passed to the host's automation.
    virtual Result TouchParameter(const char* id) = 0;
    virtual Result ReleaseParameter(const char* id) = 0;

    // ---- Chunks ----
    virtual Result GetNumberOfChunks(std::int32_t* count) = 0;
    virtual Result GetChunkIDFromIndex(std::int32_t index, ChunkId* id) = 0;
    // The bytes GetChunk of `id` will write; the host allocates that much.
    virtual Result GetChunkSize(ChunkId id, std::uint32_t* sizeInBytes) = 0;
    virtual Result GetChunk(ChunkId id, ChunkRecord* chunk) = 0;
    virtual Result SetChunk(ChunkId id, const ChunkRecord* chunk) = 0;
    // Whether the chunk holds the instance's current state.
    virtual Result CompareActiveChunk(const ChunkRecord* chunk, bool* isEqual) = 0;

    // ---- Notifications ----
    virtual Result NotificationReceived(NotificationType type, const void* data, std::uint32_t sizeInBytes) = 0;

protected:
    ~IEffectParameters() override = default;
};

} // namespace mivoaax
