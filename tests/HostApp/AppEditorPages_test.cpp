// Only the page shown takes the mouse: clicks on greyed buttons and on the bare strip over the
// hidden settings page, and on the when-added group over the hidden source rows, change nothing.
// And Settings, the only way out of watch mode, comes back whenever watching and the job have
// both ended, in whichever order.

#include "AppEditorTestSupport.h"
#include "NamedCase.h"

#include "DataPackage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using appeditortest::EditorHarness;

namespace {

// What a stray click could change, read on the GUI thread.
struct Seen
{
    bool settingsShown = false;
    std::vector<float> values;  // every settings control
    std::string fileInfo;
    bool watching = false;
    std::size_t chooserRequests = 0;
    std::size_t revealed = 0;
    std::vector<std::string> windowsCalls;

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    out << "settings page " << seen.settingsShown << ", values";
    for (const float value : seen.values) {
        out << " " << value;
    }
    out << ", file info \"" << seen.fileInfo << "\", watching " << seen.watching << ", choosers "
        << seen.chooserRequests << ", revealed " << seen.revealed << ", windows";
    for (const std::string& call : seen.windowsCalls) {
        out << " " << call;
    }
    return out;
}

Seen seenIn(EditorHarness& h)
{
    Seen seen;
    seen.settingsShown = h.ed().isSettingsShown();
    for (const std::int32_t tag : {kTagWatchMode, kTagSameAsSource, kTagDeleteSource, kTagIfFileExists, kTagWhenAdded,
                                   kTagAlwaysOnTop, kTagAddDescriptors, kTagAddWarning, kTagUpdateBwf}) {
        seen.values.push_back(h.ed().getControlValue(tag));
    }
    seen.fileInfo = h.fileInfo();
    seen.watching = h.core().isWatching();
    seen.chooserRequests = h.chooser.getRequests().size();
    seen.revealed = h.revealed.size();
    seen.windowsCalls = h.windows.calls;
    return seen;
}

enum class Page { Main, Settings };

struct StrayClickCase : mivotest::NamedCase
{
    bool watchMode;
    Page page;
    // Before the clicks: a job runs (manual mode), or watching is on (watch mode).
    bool settingsGreyed;
    mivokit::CPoint where;
    // The only thing the click may do: show the source folder (its row is shown in watch mode).
    bool reveals = false;
};

// Under the strip: Back at (335, 10, 445, 31), "Enable" and the watch switch at (320, 52, 337, 69).
const StrayClickCase kStrayClickCases[] = {
    {{"ManualGreyedAutoAnalyzeAndProcessOverTheWatchSwitch"}, false, Page::Main, false, {328, 58}},
    {{"ManualBareStripOverTheWatchSwitch"}, false, Page::Main, false, {328, 66}},
    {{"ManualBareStripOverEnable"}, false, Page::Main, false, {270, 60}},
    {{"ManualGreyedAnalyze"}, false, Page::Main, false, {100, 50}},
    {{"ManualGreyedSettingsOverBack"}, false, Page::Main, true, {390, 20}},
    {{"WatchBareStripOverTheWatchSwitch"}, true, Page::Main, false, {328, 58}},
    {{"WatchBareStripBelowTheWatchSwitch"}, true, Page::Main, false, {328, 66}},
    {{"WatchGreyedSettingsOverBack"}, true, Page::Main, true, {390, 20}},
    {{"ManualWhenAddedGroupOverRevealSource"}, false, Page::Settings, false, {400, 95}},
    {{"ManualWhenAddedGroupOverTheSourcePath"}, false, Page::Settings, false, {100, 120}},
    {{"WatchRevealSourceShown"}, true, Page::Settings, false, {400, 95}, true},
};

class StrayClicks : public testing::TestWithParam<StrayClickCase>
{
};

TEST_P(StrayClicks, ReachNothingThePageDoesNotShow)
{
    const StrayClickCase& c = GetParam();
    EditorHarness h([&c](HostSettings& s) {
        s.watchMode = c.watchMode;
        s.whenAddedAction = c.watchMode ? kWhenAddedShowOnly : kWhenAddedAnalyzeAndProcess;
    });
    ASSERT_TRUE(h.opened);
    h.ed().showFileInfo("Take 1.wav", false);
    if (c.settingsGreyed) {
        if (c.watchMode) {
            h.click(kTagStartWatching);
        } else {
            h.ed().setBusy(true);
        }
        ASSERT_FALSE(h.button(kTagSettings)->isEnabled());
    }
    if (c.page == Page::Settings) {
        h.click(kTagSettings);
        ASSERT_TRUE(h.ed().isSettingsShown());
    }
    Seen expected = seenIn(h);
    // Looked at after each of two clicks: a second one would undo what a first one did.
    for (int clicks = 1; clicks <= 2; ++clicks) {
        h.platform().click(c.where);
        h.ed().idle();
        if (c.reveals) {
            ++expected.revealed;
        }
        EXPECT_EQ(seenIn(h), expected) << "after click " << clicks;
    }
    h.ed().setBusy(false);
}

INSTANTIATE_TEST_SUITE_P(Points, StrayClicks, testing::ValuesIn(kStrayClickCases), mivotest::CaseName());

// A wheel turn or a move over the bare strip reaches nothing under it either.
TEST(StrayPointer, WheelAndMovesOverTheStripStayThere)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    const Seen expected = seenIn(h);
    EXPECT_TRUE(h.platform().wheel({328, 66}, 1.0f));
    EXPECT_EQ(h.platform().mouseMoved({328, 66}), mivokit::kMouseEventHandled);
    EXPECT_EQ(seenIn(h), expected);
}

// --- Settings after watching ---

struct SettingsBackCase : mivotest::NamedCase
{
    // Steps on the GUI thread, in order, from watching with no job.
    std::vector<std::function<void(EditorHarness&)>> steps;
    bool settingsEnabled;
};

void busy(EditorHarness& h) { h.ed().setBusy(true); }
void idle(EditorHarness& h) { h.ed().setBusy(false); }
void stopWatching(EditorHarness& h) { h.click(kTagStartWatching); }
// The core stops watching after a failure (as the watch-folder thread does), not the button.
void watchingStopsInTheCore(EditorHarness& h)
{
    h.core().setWatching(false);
    h.ed().idle();
}

const SettingsBackCase kSettingsBackCases[] = {
    {{"StopAfterAJob"}, {busy, idle, stopWatching}, true},
    {{"StopDuringAJob"}, {busy, stopWatching}, false},
    {{"StopDuringAJobThenItEnds"}, {busy, stopWatching, idle}, true},
    {{"TheCoreStopsAfterAJob"}, {busy, idle, watchingStopsInTheCore}, true},
    {{"StillWatchingAfterAJob"}, {busy, idle}, false},
    {{"StillWatching"}, {}, false},
};

class SettingsAfterWatching : public testing::TestWithParam<SettingsBackCase>
{
};

TEST_P(SettingsAfterWatching, ComesBackOnceWatchingAndTheJobHaveEnded)
{
    EditorHarness h([](HostSettings& s) { s.watchMode = true; });
    ASSERT_TRUE(h.opened);
    h.click(kTagStartWatching);
    ASSERT_TRUE(h.core().isWatching());
    for (const auto& step : GetParam().steps) {
        step(h);
    }
    EXPECT_EQ(h.button(kTagSettings)->isEnabled(), GetParam().settingsEnabled);
    h.click(kTagSettings);
    EXPECT_EQ(h.ed().isSettingsShown(), GetParam().settingsEnabled);
    h.ed().setBusy(false);
}

INSTANTIATE_TEST_SUITE_P(Orders, SettingsAfterWatching, testing::ValuesIn(kSettingsBackCases), mivotest::CaseName());

// The way out of watch mode after a file was processed: Stop Watching, Settings, the switch off,
// Back; then a dropped file is taken.
TEST(SettingsAfterWatching, LeadsOutOfWatchModeToDropsAgain)
{
    EditorHarness h([](HostSettings& s) { s.watchMode = true; });
    ASSERT_TRUE(h.opened);
    h.click(kTagStartWatching);
    h.ed().setBusy(true);
    h.ed().setBusy(false);
    h.click(kTagStartWatching);
    h.click(kTagSettings);
    ASSERT_TRUE(h.ed().isSettingsShown());
    h.click(kTagWatchMode);
    h.click(kTagBack);
    ASSERT_FALSE(h.ed().isWatchMode());

    mivokit::DataPackage package;
    package.addFilePath(h.writeSource("Dropped.wav"));
    const mivokit::CPoint overStrip{20, 20};
    EXPECT_EQ(h.platform().dragEnter(overStrip, &package), mivokit::DragOperation::Move);
    EXPECT_TRUE(h.platform().drop(overStrip, &package));
    EXPECT_TRUE(h.core().fileGroup().isLoaded());
    EXPECT_EQ(h.fileInfo(), "Dropped.wav");
}

} // namespace
