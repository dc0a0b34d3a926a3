/*
 * Chooses where a kit frame's platform frame comes from: an offscreen handle goes to the window
 * that made it, any other parent goes to the factory installed for this library.
 */
#include "PlatformFrameFactory.h"

#include "OffscreenWindowHandle.h"

namespace mivokit {

namespace {

PlatformFrameFactory installedFactory = nullptr;

} // namespace

PlatformFrameFactory setPlatformFrameFactory(PlatformFrameFactory factory) noexcept
{
    const PlatformFrameFactory previous = installedFactory;
    installedFactory = factory;
    return previous;
}

std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback& frame, const CRect& sizeInDevicePixels,
                                                  void* parent)
{
    // This is checked before the factory, so an offscreen handle opens offscreen even when a
    // window system's factory is installed.
    if (IOffscreenWindow* window = decodeOffscreenWindowHandle(parent)) {
        return window->makePlatformFrame(frame, sizeInDevicePixels);
    }
    if (installedFactory == nullptr) {
        return nullptr;
    }
    return installedFactory(frame, sizeInDevicePixels, parent);
}

} // namespace mivokit
