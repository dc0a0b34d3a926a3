// The exported entry points of Mv6n.aaxplugin and what the library does when it is loaded. Only
// the shared library is built from this file.
#include "AAXEntryPoints.h"

#include "AAXMivo_Describe.h"
#include "HostAssertions.h"
#include "HostObject.h"
#include "PluginBitmaps.h"
#include "ValueIndexBase.h"
#include "XcbPlatformFrame.h"

static_assert(kValueIndexBase == 1, "the AAX library numbers its parameters from 1");

namespace {

// The editor's bitmaps are registered while the library loads, before any editor can ask for one.
// When even that fails for want of memory, editors show missing images; the library still loads.
struct BitmapRegistration {
    BitmapRegistration() noexcept
    {
        try {
            mivoresources::registerPluginBitmaps();
        } catch (...) {
        }
    }
} bitmapRegistration;

} // namespace

extern "C" {

MIVO_AAX_EXPORT mivoaax::Result GetEffectDescriptions(mivoaax::ICollection* collection)
{
    return aaxmivo::GetEffectDescriptions(collection);
}

MIVO_AAX_EXPORT mivoaax::Result ACFStartup(mivoaax::IHostServices* services)
{
    mivoaax::setHostServices(services);
    // This library's own kit opens the editor's frame in the X window the host's view container
    // holds.
    mivokit::installXcbPlatformFrameFactory();
    return mivoaax::kSuccess;
}

MIVO_AAX_EXPORT mivoaax::Result ACFShutdown(void)
{
    mivoaax::setHostServices(nullptr);
    return mivoaax::kSuccess;
}

MIVO_AAX_EXPORT bool ACFCanUnloadNow(void)
{
    return mivoaax::liveHostObjectCount() == 0;
}

MIVO_AAX_EXPORT std::uint32_t ACFGetSDKVersion(void)
{
    return mivoaax::kInterfaceVersion;
}

} // extern "C"
