/*
 * Opens a kit frame as a top-level window holding one recording container, and lets the test drive
 * it. The constructor builds the views, SetUp opens the frame and waits until it has been shown,
 * and the destructor closes and forgets it. pumpUntil pumps the frame's own connection until a
 * condition holds or kPatience runs out. settle syncs both the observer's connection and the
 * frame's, then pumps.
 */
#include "TopLevelFixture.h"

#include "XcbEventSource.h"

#include <chrono>

namespace guitest {

TopLevelWindow::TopLevelWindow() : observer(mivokit::XcbConnection::open())
{
    mivokit::installXcbPlatformFrameFactory();
    frame = new mivokit::CFrame(mivokit::CRect(0, 0, kWidth, kHeight));
    target = new RecordingDropTarget(mivokit::CRect(0, 0, kWidth, kHeight));
    target->setBackgroundColor(kBackground);
    frame->addView(target);
}

TopLevelWindow::~TopLevelWindow()
{
    frame->close();
    frame->forget();
}

void TopLevelWindow::SetUp()
{
    ASSERT_NE(observer, nullptr) << "no X server: these tests run under run-under-xvfb.sh";
    ASSERT_TRUE(frame->open(nullptr));
    ASSERT_TRUE(pumpUntil([&] { return platform().hasBeenShown(); }));
}

bool TopLevelWindow::pumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        frame->pump();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (auto* source = dynamic_cast<mivokit::XcbPlatformFrame*>(frame->getPlatformFrame())) {
            mivokit::XcbEventSource* sources[] = {source};
            // Waits at most 20 ms for events, so the deadline is checked again soon even when
            // nothing arrives.
            mivokit::waitForEvents(sources, 20);
        }
    }
}

void TopLevelWindow::settle()
{
    // Two rounds, so that whatever the first pump sends is synced and pumped by the second.
    for (int round = 0; round < 2; ++round) {
        observer->sync();
        if (auto* source = dynamic_cast<mivokit::XcbPlatformFrame*>(frame->getPlatformFrame())) {
            source->sync();
        }
        frame->pump();
    }
}

} // namespace guitest
