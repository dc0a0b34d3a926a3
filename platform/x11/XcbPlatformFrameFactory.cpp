#include "PlatformFrameFactory.h"
#include "XcbPlatformFrame.h"

#include <cstdint>
#include <limits>

namespace mivokit {

namespace {

std::unique_ptr<IPlatformFrame> makeXcbPlatformFrame(IPlatformFrameCallback& frame, const CRect& size, void* parent)
{
    // A VST 2.4 host passes its window's X id as the pointer's value.
    const auto id = reinterpret_cast<std::uintptr_t>(parent);
    if (id > std::numeric_limits<xcb_window_t>::max()) {
        return nullptr;
    }
    return XcbPlatformFrame::create(frame, size, static_cast<xcb_window_t>(id));
}

} // namespace

void installXcbPlatformFrameFactory()
{
    setPlatformFrameFactory(makeXcbPlatformFrame);
}

} // namespace mivokit
