// A window for tests: frames open in it offscreen, on a clock the test moves by hand.
#pragma once

#include "OffscreenWindowHandle.h"
#include "TimerQueue.h"
#include "VstKeyCode.h"

#include <cstdint>
#include <vector>

namespace mivokit {

class OffscreenPlatformFrame;

// Stands in for the host window a frame opens in. Pass getHandle() where a parent window is
// expected (CFrame::open, or an editor's open); the frame then draws into an offscreen image, and
// the test drives it through getPlatformFrame(). The window also plays the GUI thread's pump: its
// clock starts at 1000 ms and only moves by setTicks or advanceClock, which fires the timers.
// One frame at a time. The window must outlive its frames' use: a frame still open when the window
// goes keeps its image, but loses its clock, timers and parent.
// GUI thread only.
class OffscreenWindow : public IOffscreenWindow {
public:
    OffscreenWindow();
    virtual ~OffscreenWindow();
    OffscreenWindow(const OffscreenWindow&) = delete;
    OffscreenWindow& operator=(const OffscreenWindow&) = delete;

    // The parent handle of this window (see OffscreenWindowHandle.h).
    void* getHandle() noexcept { return encodeOffscreenWindowHandle(&record_); }

    // The platform frame open in this window, or null.
    OffscreenPlatformFrame* getPlatformFrame() const noexcept { return frame_; }

    TickCount getTicks() const noexcept { return ticks_; }
    // Sets the clock without firing timers (a jump, for placing readings near the wrap).
    void setTicks(TickCount ticks) noexcept { ticks_ = ticks; }
    // Moves the clock on by `ms` as a running pump would see it: to each timer deadline in turn,
    // firing the timers due there, then to the end; the open frame paints what became dirty.
    void advanceClock(std::uint32_t ms);

    TimerQueue& getTimers() noexcept { return timers_; }

    // The keys a frame in this window handed back to it, oldest first.
    const std::vector<VstKeyCode>& getPostedKeys() const noexcept { return postedKeys_; }

    std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback& frame,
                                                      const CRect& sizeInDevicePixels) override;

private:
    friend class OffscreenPlatformFrame;

    OffscreenWindowHandleRecord record_;
    TickCount ticks_ = 1000;
    TimerQueue timers_;
    std::vector<VstKeyCode> postedKeys_;
    OffscreenPlatformFrame* frame_ = nullptr;
};

} // namespace mivokit
