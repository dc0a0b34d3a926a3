// MivoHost's side of the VST 2.4 effect interface: the host callback it hands to Mv6n, the
// dispatcher calls it makes, and the records of its private commands (MivoHostProtocol.h).
//
// Threads: hostCallback answers on any thread and keeps no state. The effect's dispatcher is
// called from the GUI, watch-folder and processing threads without a lock; the job core keeps
// their commands apart (in watch mode it refuses the user's files, so only the watch-folder
// thread starts jobs).
#pragma once

#include "AEffect.h"
#include "MivoHostProtocol.h"
#include "VstOfflineTask.h"

// The version audioMasterVersion answers.
inline constexpr VstIntPtr kHostVstVersion = 2400;

// The audioMaster callback. The effect argument is not examined: the process hosts one effect.
// audioMasterVersion: 2400. audioMasterGetVendorString / GetProductString: kMakerName / kProductName
// (HostProductNames.h) into ptr (at most 64 bytes, strncpy), 1. audioMasterCanDo: 1 exactly for
// HostIdentityCapability, else 0. Every other opcode (time info, automation, display updates,
// size window among them): 0. A null ptr gets 0.
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// effect->dispatcher(effect, opcode, index, value, ptr, opt).
VstIntPtr dispatchEffect(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                         void* ptr = nullptr, float opt = 0.0f);

// A zero-filled command record carrying code.
VstOfflineTask makeHostCommand(HostCommand code);

// Sends the record with effOfflinePrepare (index 0, value 0, opt 0.0). True when the plug-in
// answered exactly 1 (done); false when it refused.
bool sendHostCommand(AEffect* effect, VstOfflineTask& record);
