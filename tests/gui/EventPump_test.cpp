// The frame's pump and a program's own loop around it: timers fire from the pump, the wait on the
// connection wakes for the next timer, and a timer may close the frame it belongs to.

#include "TwoConnectionFixture.h"

#include "ITimerService.h"

#include <gtest/gtest.h>

#include <chrono>

using guitest::TwoConnections;

namespace {

TEST_F(TwoConnections, TheWaitWakesForTheNextTimerAndThePumpFiresIt)
{
    int fired = 0;
    mivokit::ITimerService* timers = editor.getFrame().getTimerService();
    ASSERT_NE(timers, nullptr);
    ASSERT_NE(timers->start(30, [&] { ++fired; }), 0u);
    ASSERT_TRUE(frame().getMsUntilNextTimer());
    EXPECT_LE(*frame().getMsUntilNextTimer(), 30u);

    // Waits far longer than the test's patience unless the timer's deadline ends them.
    const auto start = std::chrono::steady_clock::now();
    while (fired < 3 && std::chrono::steady_clock::now() - start < guitest::kPatience) {
        mivokit::XcbEventSource* sources[] = {&frame()};
        mivokit::waitForEvents(sources, 60000);
        editor.getFrame().pump();
    }
    EXPECT_EQ(fired, 3);
}

TEST_F(TwoConnections, ATimerMayCloseItsOwnFrame)
{
    int fired = 0;
    editor.getFrame().getTimerService()->start(10, [&] {
        ++fired;
        editor.close();
    });
    EXPECT_TRUE(pumpUntil([&] { return !editor.getFrame().isOpen(); }));
    EXPECT_EQ(fired, 1);
    ASSERT_TRUE(editor.open(host.getEditorWindow()));
    EXPECT_EQ(frame().getMsUntilNextTimer(), std::nullopt) << "the closed frame's timers went with it";
}

} // namespace
