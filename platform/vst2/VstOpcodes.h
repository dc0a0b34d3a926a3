// The numbers of the calls between a VST 2.4 host and an effect: the effect's dispatcher opcodes
// and the host callback's opcodes. Only the calls this system makes or answers are listed; each
// keeps its public number. The comment says how index, value, ptr and opt carry the arguments and
// what the call answers.
#pragma once

#include "AEffect.h"

enum VstEffectOpcode : VstInt32 {
    effOpen = 0,                    // -
    effClose = 1,                   // the dispatcher deletes the effect; the AEffect is gone after it
    effSetProgram = 2,              // value: program number
    effGetProgram = 3,              // answers the current program number
    effSetProgramName = 4,          // ptr: the name (read up to kVstMaxProgNameLen characters)
    effGetProgramName = 5,          // ptr: buffer of kVstMaxProgNameLen + 1 bytes
    effGetParamLabel = 6,           // index; ptr: buffer of kVstMaxParamStrLen + 1 bytes (unit)
    effGetParamDisplay = 7,         // index; ptr: buffer of kVstMaxParamStrLen + 1 bytes (value text)
    effGetParamName = 8,            // index; ptr: buffer of kVstMaxParamStrLen + 1 bytes
    effSetSampleRate = 10,          // opt: sample rate in Hz
    effSetBlockSize = 11,           // value: largest block in sample frames
    effMainsChanged = 12,           // value: 0 suspend, else resume
    effEditGetRect = 13,            // ptr: ERect** set to the editor's rectangle; answers 1, or 0 without editor
    effEditOpen = 14,               // ptr: the parent window
    effEditClose = 15,              // -
    effEditIdle = 19,               // -
    effGetChunk = 23,               // index: 1 program, 0 bank; ptr: void** set to the data; answers its size in bytes
    effSetChunk = 24,               // index: 1 program, 0 bank; value: size in bytes; ptr: the data
    effGetProgramNameIndexed = 29,  // value: category; index: program; ptr: buffer of kVstMaxProgNameLen + 1 bytes; answers 1 or 0
    effGetPlugCategory = 35,        // answers a VstPlugCategory
    effOfflinePrepare = 39,         // ptr: VstOfflineTask*; value: number of tasks
    effSetSpeakerArrangement = 42,  // value: input VstSpeakerArrangement*; ptr: output one; answers 1 or 0
    effGetEffectName = 45,          // ptr: buffer of kVstMaxEffectNameLen + 1 bytes; answers 1 or 0
    effGetVendorString = 47,        // ptr: buffer of kVstMaxVendorStrLen + 1 bytes; answers 1 or 0
    effGetProductString = 48,       // ptr: buffer of kVstMaxProductStrLen + 1 bytes; answers 1 or 0
    effGetVendorVersion = 49,       // answers the effect's version
    effCanDo = 51,                  // ptr: capability text; answers 1 yes, 0 don't know, -1 no
    effGetParameterProperties = 56, // index; ptr: VstParameterProperties*; answers 1 or 0
    effGetVstVersion = 58,          // answers the interface version, kVstVersion
    effGetSpeakerArrangement = 69,  // value: VstSpeakerArrangement** (input); ptr: VstSpeakerArrangement** (output)
    effStartProcess = 71,           // -
    effStopProcess = 72,            // -
};

enum VstHostOpcode : VstInt32 {
    audioMasterAutomate = 0,         // index: parameter; opt: its new normalised value
    audioMasterVersion = 1,          // answers the host's interface version (0: a host before 2.0)
    audioMasterGetTime = 7,          // value: wanted VstTimeInfoFlags; answers a VstTimeInfo* or 0
    audioMasterSizeWindow = 15,      // index: width; value: height, in pixels
    audioMasterGetVendorString = 32, // ptr: buffer of kVstMaxVendorStrLen + 1 bytes
    audioMasterGetProductString = 33, // ptr: buffer of kVstMaxProductStrLen + 1 bytes
    audioMasterCanDo = 37,           // ptr: capability text; answers 1 yes, 0 don't know, -1 no
    audioMasterUpdateDisplay = 42,   // -
    audioMasterBeginEdit = 43,       // index: parameter
    audioMasterEndEdit = 44,         // index: parameter
};

// The interface version an effect of this layer reports (2.4).
inline constexpr VstInt32 kVstVersion = 2400;
