// How a frame finds the window system it opens on.
#pragma once

#include "IPlatformFrame.h"

#include <memory>

namespace mivokit {

// Makes the platform frame for a kit frame opened in the window `parent` (an X11 window id, for a
// plug-in editor the handle its host passed to effEditOpen). Returns null when it cannot.
using PlatformFrameFactory = std::unique_ptr<IPlatformFrame> (*)(IPlatformFrameCallback& frame,
                                                                 const CRect& sizeInDevicePixels, void* parent);

// Installs the window system's factory for this library's kit (each shared library has its own
// kit, and so its own factory); null removes it. Returns the factory installed before.
// GUI thread only.
PlatformFrameFactory setPlatformFrameFactory(PlatformFrameFactory factory) noexcept;

// A platform frame for `parent`: an offscreen window's handle (OffscreenWindow.h) opens offscreen,
// any other handle goes to the installed factory. Null without a factory, or when the window
// refuses.
std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback& frame, const CRect& sizeInDevicePixels,
                                                  void* parent);

} // namespace mivokit
