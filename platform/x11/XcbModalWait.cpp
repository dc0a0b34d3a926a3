/*
 * Holds the program's frames as shared references from construction, and on each wait gathers
 * their platform frames beside the caller's sources, sleeps in waitForEvents, then pumps each
 * frame with its input switched off. The frame list never changes; a frame whose platform frame is
 * gone is skipped rather than removed.
 */
#include "XcbModalWait.h"

#include "XcbPlatformFrame.h"

namespace mivokit {

namespace {

// A descriptor to wait on beside the connections: a child program's output.
class DescriptorSource final : public XcbEventSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    int getFd() const override { return fd_; }
    // No queued events, no timers and nothing to pump: the source only lends its descriptor to the
    // wait, and the caller reads it.
    bool hasQueuedEvents() override { return false; }
    std::optional<std::uint32_t> getMsUntilNextTimer() const override { return std::nullopt; }
    void pump() override {}

private:
    int fd_;
};

XcbPlatformFrame* platformOf(CFrame& frame)
{
    return dynamic_cast<XcbPlatformFrame*>(frame.getPlatformFrame());
}

} // namespace

XcbModalWait::XcbModalWait(const std::vector<CFrame*>& programFrames)
{
    for (CFrame* frame : programFrames) {
        if (frame != nullptr) {
            frames_.emplace_back(frame);
        }
    }
}

void XcbModalWait::waitForReadable(int fd, std::uint32_t maxWaitMs)
{
    DescriptorSource descriptor(fd);
    XcbEventSource* others[] = {&descriptor};
    // A negative `fd` gives an empty span, so only the frames' connections are waited on.
    waitAlongside(std::span<XcbEventSource* const>(others, fd >= 0 ? 1 : 0), maxWaitMs);
}

void XcbModalWait::waitAlongside(std::span<XcbEventSource* const> others, std::uint32_t maxWaitMs)
{
    // Platform frames are looked up anew on each wait, so a frame closed since the last one drops
    // out.
    std::vector<XcbEventSource*> sources(others.begin(), others.end());
    for (const SharedPointer<CFrame>& frame : frames_) {
        if (XcbPlatformFrame* platform = platformOf(*frame)) {
            sources.push_back(platform);
        }
    }
    waitForEvents(sources, maxWaitMs);
    pumpFrames();
}

void XcbModalWait::pumpFrames()
{
    for (const SharedPointer<CFrame>& frame : frames_) {
        XcbPlatformFrame* platform = platformOf(*frame);
        if (platform == nullptr) {
            continue;
        }
        // Input is ignored only for this pump and switched back on after it, so the frame takes
        // input again once the wait is over.
        platform->setIgnoresInput(true);
        frame->pump();
        // The pump may have closed the frame and deleted its platform frame.
        if (XcbPlatformFrame* still = platformOf(*frame)) {
            still->setIgnoresInput(false);
        }
    }
}

} // namespace mivokit
