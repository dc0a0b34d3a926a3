// The effect the Mv6n library hands out: only to MivoHost.
#include "CSRVMivoVST2.h"
#include "MivoHostProtocol.h"
#include "PluginBitmaps.h"
#include "VstPluginMain.h"
#include "XcbPlatformFrame.h"

#include <memory>

namespace
{
// The editor's bitmaps are registered while the library loads, before any editor can ask for one.
// When even that fails for want of memory, editors show missing images; the library still loads.
struct BitmapRegistration
{
    BitmapRegistration() noexcept
    {
        try
        {
            mivoresources::registerPluginBitmaps();
        }
        catch (...)
        {
        }
    }
} bitmapRegistration;
} // namespace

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
