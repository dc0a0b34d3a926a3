/*
 * Hands out this window's single platform frame and moves its clock, which steps from one timer
 * deadline to the next so the open frame paints after each step.
 */
#include "OffscreenWindow.h"

#include "OffscreenPlatformFrame.h"

namespace mivokit {

// The timer queue reads its time from ticks_, so timers see only the clock the test moves.
OffscreenWindow::OffscreenWindow() : timers_([this] { return ticks_; })
{
    record_.window = this;
}

OffscreenWindow::~OffscreenWindow()
{
    record_.magic = 0; // a stale handle is no longer taken for a window
    if (frame_ != nullptr) {
        // A frame still open keeps its image but must no longer reach this window.
        frame_->window_ = nullptr;
    }
}

std::unique_ptr<IPlatformFrame> OffscreenWindow::makePlatformFrame(IPlatformFrameCallback& frame,
                                                                   const CRect& sizeInDevicePixels)
{
    if (frame_ != nullptr) {
        return nullptr;
    }
    return std::make_unique<OffscreenPlatformFrame>(*this, frame, sizeInDevicePixels);
}

void OffscreenWindow::advanceClock(std::uint32_t ms)
{
    // The end is fixed before the loop moves ticks_. For example, 100 ms from 1000 with a timer
    // due at 1030 stops at 1030, fires and paints, then ends at 1100.
    const TickCount end = ticks_ + ms;
    std::uint32_t remainingMs = ms;
    while (const std::optional<TickCount> deadline = timers_.nextDeadline()) {
        // An overdue deadline fires at once without moving the clock.
        const std::uint32_t untilMs = tickReached(*deadline, ticks_) ? 0 : ticksBetween(ticks_, *deadline);
        if (untilMs > remainingMs) {
            break;
        }
        ticks_ += untilMs;
        remainingMs -= untilMs;
        timers_.fireDue(); // each fired timer moves its deadline on by at least 1 ms
        if (frame_ != nullptr) {
            frame_->paint();
        }
    }
    ticks_ = end;
    if (frame_ != nullptr) {
        frame_->paint();
    }
}

} // namespace mivokit
