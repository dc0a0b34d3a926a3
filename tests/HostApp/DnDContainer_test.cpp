// Files dropped on the main window, and the Escape key, through the view tree over a fake editor.

#include "MainWindowTestSupport.h"

#include "DataPackage.h"
#include "HostUsageEvents.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using hostwindowtest::FakeEditorState;
using hostwindowtest::MainWindowFixture;
using mivokit::CCursorType;
using mivokit::DragOperation;

namespace {

// Below the strip, where no control lies: the drop container itself.
constexpr mivokit::CPoint kDropPoint{300, 200};

using Event = std::pair<std::int32_t, std::string>;

// `refuse` sets one editor-state flag that should by itself make the window refuse a drop.
struct RefusalCase : mivotest::NamedCase {
    std::function<void(FakeEditorState&)> refuse;
};

class RefusedDrop : public MainWindowFixture, public testing::WithParamInterface<RefusalCase> {
protected:
    // The package carries a single file path, so only the state set by the case can cause the
    // refusal.
    RefusedDrop() { package.addFilePath("/music/Mix.wav"); }
    mivokit::DataPackage package;
};

} // namespace

TEST_P(RefusedDrop, ShowsNotAllowedAndTakesNothingWhenRefusedOnEntry)
{
    // The state is set before entry, so the drag is refused from the start: no operation, a
    // not-allowed cursor on entry and on move, a false drop, and no accepted files or usage
    // events.
    GetParam().refuse(state);
    EXPECT_EQ(platform().dragEnter(kDropPoint, &package), DragOperation::None);
    EXPECT_EQ(platform().getCursor(), CCursorType::NotAllowed);
    EXPECT_EQ(platform().dragMove(kDropPoint + mivokit::CPoint(5, 5), &package), DragOperation::None);
    EXPECT_FALSE(platform().drop(kDropPoint, &package));
    EXPECT_TRUE(state.accepted.empty());
    EXPECT_TRUE(state.usageEvents.empty());
}

TEST_P(RefusedDrop, ShowsNotAllowedAndTakesNothingWhenRefusedAtTheDrop)
{
    // The state is checked again at the drop. An entry that was accepted as Move with the default
    // cursor still ends in a false drop, and the cursor then turns to not-allowed.
    EXPECT_EQ(platform().dragEnter(kDropPoint, &package), DragOperation::Move);
    EXPECT_EQ(platform().getCursor(), CCursorType::Default);
    GetParam().refuse(state); // a job starts, say, while the file is dragged
    EXPECT_FALSE(platform().drop(kDropPoint, &package));
    EXPECT_EQ(platform().getCursor(), CCursorType::NotAllowed);
    EXPECT_TRUE(state.accepted.empty());
    EXPECT_TRUE(state.usageEvents.empty());
}

INSTANTIATE_TEST_SUITE_P(
    States, RefusedDrop,
    testing::Values(RefusalCase{{"WatchMode"}, [](FakeEditorState& s) { s.watchMode = true; }},
                    RefusalCase{{"SettingsShown"}, [](FakeEditorState& s) { s.settingsShown = true; }},
                    RefusalCase{{"Busy"}, [](FakeEditorState& s) { s.busy = true; }}),
    mivotest::CaseName());

// Entry is accepted without looking at the contents. The drop still reports a file-dropped event
// with count "0", hands on one empty list, and answers false.
TEST_F(MainWindowFixture, ADropOfTextOnlyReportsZeroFilesAndAnswersFalse)
{
    mivokit::DataPackage package;
    package.addText("Mix.wav");
    EXPECT_EQ(platform().dragEnter(kDropPoint, &package), DragOperation::Move);
    EXPECT_FALSE(platform().drop(kDropPoint, &package));
    EXPECT_EQ(state.usageEvents, (std::vector<Event>{{kUsageFileDropped, "0"}}));
    ASSERT_EQ(state.accepted.size(), 1u);
    EXPECT_TRUE(state.accepted[0].empty());
}

// Only file paths are passed on, in the order they were added. Text and binary items are skipped,
// the event counts "2", and the files are marked as not coming from the watch folder.
TEST_F(MainWindowFixture, ADropHandsOnItsFilePathsInOrder)
{
    mivokit::DataPackage package;
    package.addFilePath("/music/Mix.L.wav");
    package.addText("not a file");
    package.addBinary(std::string("\x01\x02", 2));
    package.addFilePath("/music/Mix.R.wav");
    // Dropped on the strip, over the file-information field (which takes no mouse input).
    const mivokit::CPoint overStrip{20, 20};
    // The drop reaches the container even over the strip, because the field there takes no mouse
    // input.
    EXPECT_EQ(platform().dragEnter(overStrip, &package), DragOperation::Move);
    EXPECT_TRUE(platform().drop(overStrip, &package));
    EXPECT_EQ(state.usageEvents, (std::vector<Event>{{kUsageFileDropped, "2"}}));
    ASSERT_EQ(state.accepted.size(), 1u);
    EXPECT_EQ(state.accepted[0], (std::vector<std::string>{"/music/Mix.L.wav", "/music/Mix.R.wav"}));
    EXPECT_EQ(state.acceptedFromWatchFolder, std::vector<bool>{false});
}

// A null package is refused on entry. Calling onDrop directly with null data also answers false
// and records nothing.
TEST_F(MainWindowFixture, ADragWithoutDataIsNotTaken)
{
    EXPECT_EQ(platform().dragEnter(kDropPoint, nullptr), DragOperation::None);
    EXPECT_FALSE(views.dropContainer->onDrop({nullptr, kDropPoint, 0}));
    EXPECT_TRUE(state.usageEvents.empty());
    EXPECT_TRUE(state.accepted.empty());
}

namespace {

struct EscapeCase : mivotest::NamedCase {
    bool watchMode;
    bool analyzeRequest;
    bool processRequest;
    // The expected outcome: whether Escape sets the abort request.
    bool aborts;
};

class EscapeKey : public MainWindowFixture, public testing::WithParamInterface<EscapeCase> {
protected:
    EscapeKey()
    {
        // The state is set in the constructor, before each test body runs, from the current
        // parameter.
        state.watchMode = GetParam().watchMode;
        state.analyzeRequest = GetParam().analyzeRequest;
        state.processRequest = GetParam().processRequest;
    }
};

} // namespace

TEST_P(EscapeKey, RequestsAnAbortOnlyForARequestedPassInManualMode)
{
    // Escape is reported as not handled even when it aborts, so the key goes on. An abort is
    // requested only outside watch mode and only when an analyze or process request is set.
    EXPECT_EQ(views.dropContainer->onKeyDown({0, mivokit::VKEY_ESCAPE, 0}), mivokit::kKeyNotHandled);
    EXPECT_EQ(state.abortRequest, GetParam().aborts);
}

TEST_P(EscapeKey, OtherKeysNeverRequestAnAbort)
{
    // A character code of 27 does not count as Escape; only the virtual Escape key does. Return,
    // Back and Shift+Space are also ignored.
    for (const mivokit::VstKeyCode key : {mivokit::VstKeyCode{'q', 0, 0}, mivokit::VstKeyCode{27, 0, 0},
                                          mivokit::VstKeyCode{0, mivokit::VKEY_RETURN, 0},
                                          mivokit::VstKeyCode{0, mivokit::VKEY_BACK, 0},
                                          mivokit::VstKeyCode{0, mivokit::VKEY_SPACE, mivokit::MODIFIER_SHIFT}}) {
        EXPECT_EQ(views.dropContainer->onKeyDown(key), mivokit::kKeyNotHandled);
    }
    EXPECT_FALSE(state.abortRequest);
}

// All eight combinations of watch mode and the two requests. Every watch-mode case expects no
// abort.
INSTANTIATE_TEST_SUITE_P(States, EscapeKey,
                         testing::Values(EscapeCase{{"Idle"}, false, false, false, false},
                                         EscapeCase{{"Analyze"}, false, true, false, true},
                                         EscapeCase{{"Process"}, false, false, true, true},
                                         EscapeCase{{"AnalyzeAndProcess"}, false, true, true, true},
                                         EscapeCase{{"WatchIdle"}, true, false, false, false},
                                         EscapeCase{{"WatchAnalyze"}, true, true, false, false},
                                         EscapeCase{{"WatchProcess"}, true, false, true, false},
                                         EscapeCase{{"WatchAnalyzeAndProcess"}, true, true, true, false}),
                         mivotest::CaseName());

TEST_F(MainWindowFixture, EscapeReachesTheContainerFromTheFocusedSwitchAndGoesOn)
{
    showSettingsPage();
    state.processRequest = true;
    // The click at 328,60 on the settings page focuses the watch switch, from which Escape must
    // travel up to the drop container.
    platform().click({328, 60}); // the watch switch takes the focus
    ASSERT_EQ(views.frame->getFocusView(), views.findControl(kTagWatchMode));
    EXPECT_EQ(platform().keyDown({0, mivokit::VKEY_ESCAPE, 0}), mivokit::kKeyNotHandled);
    EXPECT_TRUE(state.abortRequest);
}
