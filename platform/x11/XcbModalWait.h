// The program's windows kept alive behind a modal box or a chooser program.
#pragma once

#include "CFrame.h"
#include "IGuiWait.h"
#include "ReferenceCounted.h"
#include "XcbEventSource.h"

#include <span>
#include <vector>

namespace mivokit {

// Waits on the X connections of the program's frames (and whatever else is waited for), then pumps
// those frames with their input ignored: they keep drawing, their timers keep firing, and clicks,
// keys and drags meant for them are dropped (XcbPlatformFrame::setIgnoresInput). A frame that
// closes meanwhile is simply left out; the wait holds a reference to each frame.
// GUI thread only.
class XcbModalWait final : public mivodesktop::IGuiWait {
public:
    explicit XcbModalWait(const std::vector<CFrame*>& programFrames);

    // IGuiWait: `fd` beside the frames' connections.
    void waitForReadable(int fd, std::uint32_t maxWaitMs) override;

    // Sleeps until one of `others` or of the frames has something, a timer of theirs is due, or
    // `maxWaitMs` passed; then pumps the program's frames. The caller pumps `others` itself.
    void waitAlongside(std::span<XcbEventSource* const> others, std::uint32_t maxWaitMs);

private:
    void pumpFrames();

    std::vector<SharedPointer<CFrame>> frames_;
};

} // namespace mivokit
