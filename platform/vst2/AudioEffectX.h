// The VST 2.x part of an effect: the further opcodes as virtual operations, and the host calls an
// effect of 2.x makes. Texts, null pointers, errors and threads as in AudioEffect.
#pragma once

#include "AudioEffect.h"
#include "VstOpcodes.h"
#include "VstPlugCategory.h"

#include <string>

struct VstOfflineTask;
struct VstParameterProperties;
struct VstSpeakerArrangement;
struct VstTimeInfo;

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    // The opcodes of VstOpcodes.h from effGetProgramNameIndexed on; the rest go to AudioEffect.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Each answers whether it filled its text; here none does.
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, std::string& name);
    virtual bool getEffectName(std::string& name);
    virtual bool getVendorString(std::string& text);
    virtual bool getProductString(std::string& text);
    virtual VstInt32 getVendorVersion() { return 0; }
    // 1 yes, 0 don't know (here for every text), -1 no.
    virtual VstInt32 canDo(const std::string& text);
    virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }

    // Fills properties (never null) for parameter index; answers whether it did. Here: false.
    virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties);
    // The host proposes its arrangements (never null); answers whether the effect takes them.
    // Here: false.
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output);
    // Sets both to arrangements the effect owns; answers whether it did. Here: false.
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output);
    // The host starts and stops its processing; the answers mean nothing to hosts. Here: 0.
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    // tasks points at count records (never null). Here: 0.
    virtual VstInt32 offlinePrepare(VstOfflineTask* tasks, VstInt32 count);
    virtual VstInt32 getVstVersion() { return kVstVersion; }

    // The host's time record with at least the fields of filter (VstTimeInfoFlags) valid, or
    // null when it has none. Owned by the host; read it before the next host call.
    virtual VstTimeInfo* getTimeInfo(VstInt32 filter);
    // The host's answer to a capability text, unchanged (1 yes, 0 don't know, -1 no).
    virtual VstIntPtr canHostDo(const char* text);
    // Asks the host to read names and values anew; answers whether it took the request.
    virtual bool updateDisplay();
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    virtual bool sizeWindow(VstInt32 widthPixels, VstInt32 heightPixels);
    // The host's names, read at most kVstMaxVendorStrLen / kVstMaxProductStrLen characters;
    // empty when it gives none.
    virtual std::string getHostVendorString();
    virtual std::string getHostProductString();
};
