// The effect record a VST 2.4 host and plug-in share, with its callback types, the flags it
// carries and the editor rectangle. Field order, types and numbers are the public binary interface
// of VST 2.4: a host built elsewhere reads this record by offset.
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t; // pointer-sized integer of the dispatcher and the host callback

struct AEffect;

// The host callback: the plug-in asks the host (opcodes in VstOpcodes.h). effect is null while
// the library's entry point has not made its effect yet.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);
// The effect's dispatcher: the host asks the plug-in, with the same arguments.
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
// One audio block: inputs and outputs hold numInputs / numOutputs channel pointers of
// sampleFrames samples each.
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// The four characters 'VstP' as a big-endian 32-bit number: a host checks it before it trusts
// the record.
inline constexpr VstInt32 kEffectMagic = ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P';

// Bits of AEffect::flags.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,          // the dispatcher answers the editor opcodes
    effFlagsCanReplacing = 1 << 4,       // processReplacing is set
    effFlagsProgramChunks = 1 << 5,      // state travels as chunks (effGetChunk / effSetChunk)
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12, // processDoubleReplacing is set
};

struct AEffect {
    VstInt32 magic;                     // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;         // accumulating processing, obsolete in 2.4; null here
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                     // VstAEffectFlags
    VstIntPtr resvd1;                   // reserved for the host, 0
    VstIntPtr resvd2;                   // reserved, 0
    VstInt32 initialDelay;              // latency in sample frames
    VstInt32 realQualities;             // obsolete, 0
    VstInt32 offQualities;              // obsolete, 0
    float ioRatio;                      // output frames per input frame, 1.0
    void* object;                       // the plug-in's own object (AudioEffect)
    void* user;                         // free for the host
    VstInt32 uniqueID;                  // the effect's registered identifier
    VstInt32 version;                   // the effect's own version number
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing; // null unless effFlagsCanDoubleReplacing
    char future[56];                    // reserved, zero
};

// The 64-bit layout hosts expect.
static_assert(sizeof(void*) != 8 || sizeof(AEffect) == 192, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, processReplacing) == 120, "AEffect layout");

// The editor's size in pixels, handed to the host by effEditGetRect.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};
