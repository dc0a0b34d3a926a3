#include "VstPluginMain.h"

#include "AudioEffect.h"
#include "VstOpcodes.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try {
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect == nullptr ? nullptr : effect->getAeffect();
    } catch (...) {
        return nullptr;
    }
}

// The second name. C++ reserves the name main for the program's own function, so the alias gets
// it as its assembler name.
extern "C" __attribute__((visibility("default"), alias("VSTPluginMain"))) AEffect*
vstPluginMainAsMain(audioMasterCallback audioMaster) __asm__("main");
