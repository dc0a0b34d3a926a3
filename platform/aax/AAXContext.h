// The record the host fills for each instance and hands to the component's render procedure.
#pragma once

#include "AAXResult.h"

#include <cstddef>
#include <cstdint>

namespace mivoaax {

// Index of a field of AAXContext. A component declares each field once in its description (audio
// in and out, buffer length, meters, private data); the host then keeps the field's pointer valid
// for every render call.
using ContextField = std::int32_t;

inline constexpr ContextField kFieldMasterBypass = 0;
inline constexpr ContextField kFieldEffectAddress = 1;
inline constexpr ContextField kFieldAudioIn = 2;
inline constexpr ContextField kFieldAudioOut = 3;
inline constexpr ContextField kFieldBufferLength = 4;
inline constexpr ContextField kFieldMeters = 5;

// One pointer per field, in field-index order. The host owns everything the pointers reach.
struct AAXContext {
    // 0: private data of 4 bytes, the Master Bypass value (0 off, otherwise on), written by the
    // host from the bypass parameter's packets.
    std::int32_t* masterBypass;
    // 1: private data of 8 bytes that holds the address of the instance's effect object, written
    // by the host from the packets the effect posts.
    void** effectAddress;
    // 2 and 3: one float buffer per channel of the component's stem format.
    float* const* inputs;
    float* const* outputs;
    // 4: frames in each buffer of this call.
    std::int32_t* bufferLengthInFrames;
    // 5: one value pointer per meter tap, in the order of the component's meter list. The
    // procedure raises the values; the host reads and resets them.
    float* const* meterTaps;
};

static_assert(offsetof(AAXContext, masterBypass) == kFieldMasterBypass * sizeof(void*));
static_assert(offsetof(AAXContext, effectAddress) == kFieldEffectAddress * sizeof(void*));
static_assert(offsetof(AAXContext, inputs) == kFieldAudioIn * sizeof(void*));
static_assert(offsetof(AAXContext, outputs) == kFieldAudioOut * sizeof(void*));
static_assert(offsetof(AAXContext, bufferLengthInFrames) == kFieldBufferLength * sizeof(void*));
static_assert(offsetof(AAXContext, meterTaps) == kFieldMeters * sizeof(void*));

// The native render procedure of a component: called on the host's real-time thread with the
// records of one or more instances, from `first` up to (not including) `last`. It must not
// allocate, lock or throw.
using RenderProcedure = void (*)(AAXContext* const* first, AAXContext* const* last);

// Optional procedures a component may register beside its render procedure; this library
// registers neither.
using InstanceInitProcedure = Result (*)(const AAXContext* context, std::int32_t action);
using BackgroundProcedure = Result (*)();
// The host's identifier of a registered render procedure, for a component that asks for it.
using ProcessProcId = std::uint32_t;

} // namespace mivoaax
