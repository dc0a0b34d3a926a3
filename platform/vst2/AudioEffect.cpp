/*
 * Connects the host's calls on the AEffect record to the effect's virtual operations. Each static
 * entry point recovers the effect from AEffect::object and refuses a null one. The dispatcher
 * entry also refuses opcodes whose required pointer is null, and every entry catches exceptions so
 * that none reaches the host. The member dispatcher range-checks pointer-sized values before
 * narrowing them and hands the four editor opcodes to the registered editor. Calls back to the
 * host pass the record itself.
 */
#include "AudioEffect.h"

#include "AEffEditor.h"
#include "VstLimits.h"
#include "VstOpcodes.h"
#include "VstText.h"

#include <algorithm>
#include <limits>

namespace {

// A null record yields null, so every entry point tests one pointer before it uses the effect.
AudioEffect* effectOf(AEffect* e) noexcept
{
    return e == nullptr ? nullptr : static_cast<AudioEffect*>(e->object);
}

// Whether the host left out a pointer the opcode needs: such a call is refused before it reaches
// the effect. The arrangement opcodes carry a pointer in value as well.
bool lacksPointer(VstInt32 opcode, VstIntPtr value, const void* ptr) noexcept
{
    switch (opcode) {
    case effSetProgramName:
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effEditGetRect:
    case effGetChunk:
    case effSetChunk:
    case effGetProgramNameIndexed:
    case effOfflinePrepare:
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    case effCanDo:
    case effGetParameterProperties:
        return ptr == nullptr;
    case effSetSpeakerArrangement:
    case effGetSpeakerArrangement:
        return ptr == nullptr || value == 0;
    default:
        return false;
    }
}

// The four characters 'NoEf': the identifier of an effect that sets none of its own.
constexpr VstInt32 kNoUniqueId = ('N' << 24) | ('o' << 16) | ('E' << 8) | 'f';

} // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    // The record is filled before any host sees it; fields not set here stay zero from cEffect's
    // value-initialisation, which includes resvd1, resvd2, initialDelay and future.
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = nullptr;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = kNoUniqueId;
    cEffect.version = 1;
    cEffect.processReplacing = processClassReplacing;
    cEffect.processDoubleReplacing = nullptr;
}

AudioEffect::~AudioEffect() = default;

VstIntPtr AudioEffect::dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                           float opt) noexcept
{
    AudioEffect* effect = effectOf(e);
    // Answers 0 without calling the effect when the record or its object is null, or when a
    // required pointer is missing.
    if (effect == nullptr || lacksPointer(opcode, value, ptr))
        return 0;
    try {
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void AudioEffect::processClassReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (effect != nullptr && inputs != nullptr && outputs != nullptr && sampleFrames > 0)
        effect->processReplacing(inputs, outputs, sampleFrames);
}

void AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return;
    // Exceptions are swallowed: the host's parameter call returns nothing, so the change is simply
    // dropped.
    try {
        effect->setParameter(index, value);
    } catch (...) {
    }
}

float AudioEffect::getParameterClass(AEffect* e, VstInt32 index) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return 0.0f;
    try {
        return effect->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        // The effect deletes itself after close(); the return uses no member, and nothing may
        // touch this object after this line.
        delete this;
        return 1;
    case effSetProgram:
        // value is pointer-sized; on a 64-bit host a number outside 32 bits is ignored rather than
        // truncated, so 2^32 + 3 does not select program 3.
        if (value >= std::numeric_limits<VstInt32>::min() && value <= std::numeric_limits<VstInt32>::max())
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        setProgramName(readVstText(text, kVstMaxProgNameLen));
        return 0;
    case effGetProgramName:
        copyVstText(text, getProgramName(), kVstMaxProgNameLen);
        return 0;
    case effGetParamLabel:
        copyVstText(text, getParameterLabel(index), kVstMaxParamStrLen);
        return 0;
    case effGetParamDisplay:
        copyVstText(text, getParameterDisplay(index), kVstMaxParamStrLen);
        return 0;
    case effGetParamName:
        copyVstText(text, getParameterName(index), kVstMaxParamStrLen);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        // Negative or oversized block sizes are ignored, and the previous blockSize stays.
        if (value >= 0 && value <= std::numeric_limits<VstInt32>::max())
            setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        // Only 0 suspends; any non-zero value resumes.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
        return dispatchEditor(opcode, ptr);
    case effGetChunk:
        // A non-zero index asks for one program's chunk; zero asks for the bank.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // A size that is negative or beyond 32 bits answers 0 without calling setChunk.
        if (value < 0 || value > std::numeric_limits<VstInt32>::max())
            return 0;
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        return 0;
    }
}

VstIntPtr AudioEffect::dispatchEditor(VstInt32 opcode, void* ptr)
{
    if (editor == nullptr)
        return 0;
    switch (opcode) {
    case effEditGetRect:
        // lacksPointer has already refused a null ptr for this opcode, so getRect may write
        // through it.
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        // ptr is the host's parent window; effEditOpen is not among lacksPointer's opcodes, so a
        // null window reaches open unchecked.
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        editor->close();
        return 0;
    case effEditIdle:
        editor->idle();
        return 0;
    default:
        return 0;
    }
}

void AudioEffect::setParameter(VstInt32, float) {}

float AudioEffect::getParameter(VstInt32)
{
    return 0.0f;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    setParameter(index, value);
    // The host is told only after the effect has taken the value; the index travels in index and
    // the value in opt.
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getChunk(void**, bool)
{
    return 0;
}

VstInt32 AudioEffect::setChunk(const void*, VstInt32, bool)
{
    return 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    // Keeps effFlagsHasEditor set exactly while an editor is registered.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

// Example: a host answering 2^32 would narrow to 0; the clamp gives 2147483647 instead, and -1
// stays -1.
VstInt32 AudioEffect::getMasterVersion()
{
    // Saturated, so that no non-zero answer reads as 0 ("no host version").
    return static_cast<VstInt32>(std::clamp<VstIntPtr>(callHost(audioMasterVersion),
                                                       std::numeric_limits<VstInt32>::min(),
                                                       std::numeric_limits<VstInt32>::max()));
}

void AudioEffect::setNumPrograms(VstInt32 programs)
{
    numPrograms = programs;
    // The host reads the record's copy, so both must change together.
    cEffect.numPrograms = programs;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (audioMaster == nullptr)
        return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}
