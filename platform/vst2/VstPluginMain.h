// The entry point of a VST 2.4 plug-in library, exported as VSTPluginMain and, for older hosts,
// as main (one function under both names). It asks the host for its version: a host that answers
// 0 (or passes no callback) gets no effect. Otherwise it hands out the AEffect of the effect the
// library's createEffectInstance makes, or null when that makes none or fails.
//
// Each plug-in library links the entry object (CMake target platform-vst2-entry) and defines
// createEffectInstance; it exports nothing else.
#pragma once

#include "AEffect.h"

class AudioEffect;

// Defined by the plug-in library: a new effect (made with new; the host's effClose deletes it)
// or null. May throw; the entry point then hands out nothing.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);
