// The handle by which a frame recognises that it is opened in an offscreen window.
#pragma once

#include "IPlatformFrame.h"

#include <cstdint>
#include <memory>

namespace mivokit {

// A window that makes offscreen platform frames (OffscreenWindow.h, for tests).
class IOffscreenWindow {
public:
    // Null when the window cannot take a frame (one is open in it already).
    virtual std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback& frame,
                                                              const CRect& sizeInDevicePixels) = 0;

protected:
    ~IOffscreenWindow() = default;
};

// Every shared library has its own copy of the kit, so a test that opens a plug-in's editor in an
// offscreen window hands the library a window made by its own copy. The handle therefore carries
// all it needs in plain memory: a record with a magic number and the window, reached through a
// virtual call into the copy that made it. The record's address is passed with the top bit set:
// user-space addresses on Linux have it clear, and X11 window ids are below 2^29, so no other
// parent handle can be taken for one.
struct OffscreenWindowHandleRecord {
    static constexpr std::uint64_t kMagic = 0x4f66665363726e31; // "OffScrn1"
    std::uint64_t magic = kMagic;
    IOffscreenWindow* window = nullptr;
};

inline constexpr std::uintptr_t kOffscreenHandleBit = std::uintptr_t(1) << (sizeof(std::uintptr_t) * 8 - 1);

inline void* encodeOffscreenWindowHandle(OffscreenWindowHandleRecord* record) noexcept
{
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(record) | kOffscreenHandleBit);
}

// The window behind an offscreen handle, or null for any other parent handle.
inline IOffscreenWindow* decodeOffscreenWindowHandle(void* handle) noexcept
{
    const auto bits = reinterpret_cast<std::uintptr_t>(handle);
    if ((bits & kOffscreenHandleBit) == 0) {
        return nullptr;
    }
    const auto* record = reinterpret_cast<const OffscreenWindowHandleRecord*>(bits & ~kOffscreenHandleBit);
    return record->magic == OffscreenWindowHandleRecord::kMagic ? record->window : nullptr;
}

} // namespace mivokit
