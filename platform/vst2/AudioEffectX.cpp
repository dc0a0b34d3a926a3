/*
 * Extends the base effect's dispatcher with the 2.x opcodes. Each opcode's index, value, ptr and
 * opt are unpacked into a call to a virtual method, whose default here declines. Any other opcode
 * falls through to AudioEffect. Text answers are built in a std::string and copied into the host's
 * buffer only when the method reports it filled them. The methods from getTimeInfo on run the
 * other way, wrapping host-callback opcodes through callHost.
 */
#include "AudioEffectX.h"

#include "VstLimits.h"
#include "VstOpcodes.h"
#include "VstParameterProperties.h"
#include "VstSpeakerArrangement.h"
#include "VstText.h"
#include "VstTimeInfo.h"

#include <array>
#include <limits>

namespace {

// Copies text into the host's buffer when the operation filled it; answers the dispatcher's 1 or 0.
VstIntPtr answerText(bool filled, char* buffer, const std::string& text, std::size_t limit) noexcept
{
    // A method that declined leaves the host's buffer unwritten, and the host gets 0.
    if (!filled)
        return 0;
    copyVstText(buffer, text, limit);
    return 1;
}

} // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // ptr is read as a text buffer once for every text opcode; answer is shared by them and stays
    // empty unless a method fills it.
    char* text = static_cast<char*>(ptr);
    std::string answer;
    switch (opcode) {
    case effGetProgramNameIndexed:
        // value is pointer-sized but carries a VstInt32 category, so a value outside that range
        // (e.g. 2^32 on a 64-bit host) is answered 0 rather than cut down by the cast.
        if (value < std::numeric_limits<VstInt32>::min() || value > std::numeric_limits<VstInt32>::max())
            return 0;
        return answerText(getProgramNameIndexed(static_cast<VstInt32>(value), index, answer), text, answer,
                          kVstMaxProgNameLen);
    case effGetPlugCategory:
        return getPlugCategory();
    case effOfflinePrepare:
        // The task count must be non-negative and fit VstInt32; -1 or a wider value answers 0
        // without calling offlinePrepare.
        if (value < 0 || value > std::numeric_limits<VstInt32>::max())
            return 0;
        return offlinePrepare(static_cast<VstOfflineTask*>(ptr), static_cast<VstInt32>(value));
    case effSetSpeakerArrangement:
        // The input arrangement's address travels in value and the output's in ptr; the bool
        // answer becomes 1 or 0.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
        // Here value and ptr carry addresses of pointers that the method sets.
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case effGetEffectName:
        return answerText(getEffectName(answer), text, answer, kVstMaxEffectNameLen);
    case effGetVendorString:
        return answerText(getVendorString(answer), text, answer, kVstMaxVendorStrLen);
    case effGetProductString:
        return answerText(getProductString(answer), text, answer, kVstMaxProductStrLen);
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        // At most kVstMaxCanDoLen characters are read, so an unterminated text stops there;
        // canDo's 1, 0 or -1 goes back unchanged.
        return canDo(readVstText(text, kVstMaxCanDoLen));
    case effGetParameterProperties:
        return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    default:
        // Every opcode not handled above is left to the base class's dispatcher.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, std::string&)
{
    return false;
}

bool AudioEffectX::getEffectName(std::string&)
{
    return false;
}

bool AudioEffectX::getVendorString(std::string&)
{
    return false;
}

bool AudioEffectX::getProductString(std::string&)
{
    return false;
}

VstInt32 AudioEffectX::canDo(const std::string&)
{
    return 0;
}

bool AudioEffectX::getParameterProperties(VstInt32, VstParameterProperties*)
{
    return false;
}

bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*)
{
    return false;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement**, VstSpeakerArrangement**)
{
    return false;
}

VstInt32 AudioEffectX::offlinePrepare(VstOfflineTask*, VstInt32)
{
    return 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host packs the record's address into its integer answer, 0 meaning none, and the cast
    // turns that back into a pointer or null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstIntPtr AudioEffectX::canHostDo(const char* text)
{
    // The callback's pointer parameter is not const, hence the cast.
    return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text));
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 widthPixels, VstInt32 heightPixels)
{
    // Width goes as index and height as value, as audioMasterSizeWindow lays them out.
    return callHost(audioMasterSizeWindow, widthPixels, heightPixels) != 0;
}

std::string AudioEffectX::getHostVendorString()
{
    // Zero-filled and one byte longer than the limit, so that even a host that fills it whole
    // leaves a terminated text.
    std::array<char, kVstMaxVendorStrLen + 1> buffer{};
    callHost(audioMasterGetVendorString, 0, 0, buffer.data());
    // The read stops at the limit whatever the host wrote, and a host that writes nothing leaves
    // the zeroed buffer, giving an empty string.
    return readVstText(buffer.data(), kVstMaxVendorStrLen);
}

std::string AudioEffectX::getHostProductString()
{
    std::array<char, kVstMaxProductStrLen + 1> buffer{};
    callHost(audioMasterGetProductString, 0, 0, buffer.data());
    return readVstText(buffer.data(), kVstMaxProductStrLen);
}
