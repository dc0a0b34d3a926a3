// The effect the Mv6n library hands out: only to MivoHost.
#include "CSRVMivoVST2.h"
#include "MivoHostProtocol.h"
#include "VstPluginMain.h"
#include "XcbPlatformFrame.h"

#include <memory>

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    auto effect = std::make_unique<CSRVMivoVST2>(audioMaster);
    // Any other host gets no effect: the one made to ask is deleted again.
    if (effect->canHostDo(HostIdentityCapability) != 1)
    {
        return nullptr;
    }
    // This library's own kit opens the editor's frame in the X window the host hands over.
    mivokit::installXcbPlatformFrameFactory();
    return effect.release();
}
