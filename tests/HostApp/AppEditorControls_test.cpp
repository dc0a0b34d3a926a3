// AppEditor's controls one by one: the action labels by when-added action, the main page's
// buttons, the settings page's folders and options, and the usage events they send.

#include "AppEditorTestSupport.h"

#include <gtest/gtest.h>

#include "CBitmap.h"

#include <atomic>
#include <filesystem>
#include <thread>

using appeditortest::EditorHarness;

namespace {

// --- The action buttons by when-added action, with and without an open file ---

struct ActionLabelCase
{
    // Used as the test's name by the generator passed to INSTANTIATE_TEST_SUITE_P, so each entry
    // needs its own name made of letters, digits and underscores only.
    const char* name;
    std::int32_t whenAddedAction;
    // When true, a source is chosen and loaded before the when-added action changes; when false,
    // the group stays empty.
    bool fileOpen;
    const char* analyzeText;
    bool analyzeEnabled;
    const char* analyzeAndProcessText;
    bool analyzeAndProcessEnabled;
};

// One entry for each when-added action, with and without a file. A label gains "Auto" once adding
// a file does that step by itself, and that button is then greyed. Otherwise a button is enabled
// only with a file open: AnalyzeFileOpen greys Analyze but leaves Analyze & Process enabled.
const ActionLabelCase kActionLabelCases[] = {
    {"DoNothingNoFile", kWhenAddedShowOnly, false, "Analyze", false, "Analyze & Process", false},
    {"DoNothingFileOpen", kWhenAddedShowOnly, true, "Analyze", true, "Analyze & Process", true},
    {"AnalyzeNoFile", kWhenAddedAnalyze, false, "Auto Analyze", false, "Analyze & Process", false},
    {"AnalyzeFileOpen", kWhenAddedAnalyze, true, "Auto Analyze", false, "Analyze & Process", true},
    {"AnalyzeAndProcessNoFile", kWhenAddedAnalyzeAndProcess, false, "Auto Analyze", false, "Auto Analyze & Process",
     false},
    {"AnalyzeAndProcessFileOpen", kWhenAddedAnalyzeAndProcess, true, "Auto Analyze", false,
     "Auto Analyze & Process", false},
};

// Empty, because TEST_P needs a fixture type to hang the parameter on.
class ActionLabels : public testing::TestWithParam<ActionLabelCase>
{
};

TEST_P(ActionLabels, FollowTheWhenAddedActionAfterBack)
{
    const ActionLabelCase& c = GetParam();
    // The harness starts with nothing done on adding files, whatever the case asks for later.
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    if (c.fileOpen) {
        // Taken while nothing is done with added files, so no job starts.
        h.chooser.answer({h.writeSource("Take 1.wav")});
        // The chooser hands back the scripted path at this click; the assertion below stops the
        // case if the file did not load.
        h.click(kTagChooseFiles);
        ASSERT_TRUE(h.core().fileGroup().isLoaded());
    }
    // The action is set on the settings page and the labels are checked after Back, which is also
    // when the job settings reach the core, as the final check reads.
    h.click(kTagSettings);
    // change() takes a normalised value, so the action is divided by 2: an action of 1 becomes
    // 0.5.
    h.change(kTagWhenAdded, static_cast<float>(c.whenAddedAction) / 2.0f);
    h.click(kTagBack);
    EXPECT_EQ(h.button(kTagAnalyze)->getText(), c.analyzeText);
    EXPECT_EQ(h.button(kTagAnalyze)->isEnabled(), c.analyzeEnabled);
    EXPECT_EQ(h.button(kTagAnalyzeAndProcess)->getText(), c.analyzeAndProcessText);
    EXPECT_EQ(h.button(kTagAnalyzeAndProcess)->isEnabled(), c.analyzeAndProcessEnabled);
    // Manual mode in every case: the action buttons show and Start Watching stays hidden.
    EXPECT_TRUE(h.button(kTagAnalyze)->isVisible());
    EXPECT_FALSE(h.button(kTagStartWatching)->isVisible());
    EXPECT_EQ(h.core().jobSettings().whenAddedAction, c.whenAddedAction);
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionLabels, testing::ValuesIn(kActionLabelCases),
                         [](const testing::TestParamInfo<ActionLabelCase>& info) { return std::string(info.param.name); });

// --- The main page ---

TEST(AppEditorMainPage, OpensWithTheSettingsAppliedAndStartUpFirst)
{
    // Runs on the default settings before the editor opens, so the page must come up already
    // showing these values.
    EditorHarness h([](HostSettings& s) {
        s.watchMode = true;
        s.ifFileExists = kIfFileExistsKeepExisting;
        s.whenAddedAction = kWhenAddedAnalyze;
        s.addWarning = false;
    });
    ASSERT_TRUE(h.opened);
    ASSERT_FALSE(h.events.events().empty());
    // Startup must be the first usage event the editor sends, before anything the page does.
    EXPECT_EQ(h.events.events().front().code, kUsageStartup);
    EXPECT_EQ(h.views().sourcePathText->getText(), h.folders.source());
    EXPECT_EQ(h.views().tempPathText->getText(), h.folders.temp());
    EXPECT_EQ(h.views().destPathText->getText(), h.folders.destination());
    EXPECT_EQ(h.ed().getControlValue(kTagWatchMode), 1.0f);
    // getControlValue is compared with plain values such as 2.0, not with the normalised values
    // change() takes.
    EXPECT_EQ(h.ed().getControlValue(kTagIfFileExists), 2.0f);
    EXPECT_EQ(h.ed().getControlValue(kTagWhenAdded), 1.0f);
    EXPECT_EQ(h.ed().getControlValue(kTagAddWarning), 0.0f);
    // Not set by adjust, so this is the default the fresh settings carry.
    EXPECT_EQ(h.ed().getControlValue(kTagAddDescriptors), 1.0f);
    EXPECT_EQ(h.views().whenAddedText->getText(), "Analyze");
    EXPECT_TRUE(h.ed().isWatchMode());
    // Watch mode takes no chosen files, so Choose Files is greyed from the start.
    EXPECT_FALSE(h.button(kTagChooseFiles)->isEnabled());
    EXPECT_TRUE(h.button(kTagStartWatching)->isVisible());
    EXPECT_FALSE(h.button(kTagAnalyze)->isVisible());
    // Only the second open is checked here, since the first has already been asserted; it must
    // fail.
    EXPECT_FALSE(h.opened && h.ed().open(h.window.getHandle()));  // once only
}

// Exactly three events: opening, one Settings click, and destroying the editor. Neither the page
// switch nor the teardown may add more.
TEST(AppEditorMainPage, ClosedownIsTheLastEvent)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    h.click(kTagSettings);
    // Destroys the editor, which sends Closedown. The harness destructor then finds no editor and
    // does not close it again.
    h.editor.reset();
    const auto codes = h.eventCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), kUsageStartup);
    EXPECT_EQ(codes[1], kUsageSettingsTab);
    EXPECT_EQ(codes.back(), kUsageClosedown);
    EXPECT_EQ(codes.size(), 3u);
}

TEST(AppEditorMainPage, StartWatchingTogglesWatching)
{
    EditorHarness h([](HostSettings& s) { s.watchMode = true; });
    ASSERT_TRUE(h.opened);
    h.click(kTagStartWatching);
    EXPECT_TRUE(h.core().isWatching());
    EXPECT_EQ(h.button(kTagStartWatching)->getText(), "Stop Watching");
    EXPECT_TRUE(h.views().watchingLabel->isVisible());
    EXPECT_FALSE(h.button(kTagChooseFiles)->isEnabled());
    // While watching in watch mode, busy or not, Settings stays off.
    h.ed().setBusy(true);
    h.ed().setBusy(false);
    EXPECT_FALSE(h.button(kTagSettings)->isEnabled());

    // A second click on the same button stops watching.
    h.click(kTagStartWatching);
    EXPECT_FALSE(h.core().isWatching());
    EXPECT_EQ(h.button(kTagStartWatching)->getText(), "Start Watching");
    EXPECT_FALSE(h.views().watchingLabel->isVisible());
    EXPECT_FALSE(h.button(kTagChooseFiles)->isEnabled()) << "watch mode takes no chosen files";
    // With watching stopped and no job, this brings Settings back.
    h.ed().setBusy(false);
    EXPECT_TRUE(h.button(kTagSettings)->isEnabled());
    EXPECT_FALSE(h.button(kTagChooseFiles)->isEnabled());  // watch mode
}

TEST(AppEditorMainPage, AbortHidesItselfAndStopsTheRunningPass)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    // Every block of a 20 s source is held 2 ms, so the pass is still running while the checks
    // below run.
    ASSERT_TRUE(h.startSlowJob(kTagAnalyze));
    EXPECT_EQ(h.button(kTagAnalyze)->getBackground()->getResourceId(), kBitmapWideButtonRunning);
    EXPECT_FALSE(h.button(kTagAnalyzeAndProcess)->isEnabled());
    // A hide request while the pass runs leaves Abort shown; only the Abort click below hides it.
    h.ed().showAbortButton(false);
    ASSERT_TRUE(h.button(kTagAbort)->isVisible());

    h.click(kTagAbort);
    EXPECT_FALSE(h.button(kTagAbort)->isVisible());
    // The abort ends the pass on the worker side, so the test idles until the core reports no
    // active job.
    ASSERT_TRUE(h.idleUntil([&] { return !h.core().isJobActive(); }));
    EXPECT_EQ(h.core().jobOutcome(), JobOutcome::Aborted);
    // One more idle lets the editor see the ended job and restore the button's normal bitmap and
    // enabled state.
    h.ed().idle();
    EXPECT_EQ(h.button(kTagAnalyze)->getBackground()->getResourceId(), kBitmapWideButton);
    EXPECT_TRUE(h.button(kTagAnalyze)->isEnabled());
}

// The file information shows the start of a long message: a click on it shows the whole text in
// an OK box; a message shown whole takes no click.
TEST(AppEditorMainPage, AClickOnAShortenedFileInformationShowsItWholeInABox)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    const std::string message =
        "moved to Rejected: U228_Interview_with_the_harbour_master.wav: the file name is too long: its output's "
        "name may need 268 bytes, the destination folder takes at most 255";
    // Long enough to be shown shortened, so a click on the label must open the whole text.
    h.ed().showFileInfo(message, false);
    (void)h.platform().getImage();
    // Clicked after the frame has been drawn by getImage.
    h.click(kTagFileInfo);
    ASSERT_EQ(h.boxes.getShown().size(), 1u);
    EXPECT_EQ(h.boxes.getShown()[0].caption, "Mv6n Sonequal - File information");
    EXPECT_EQ(h.boxes.getShown()[0].text, message);
    EXPECT_EQ(h.boxes.getShown()[0].kind, mivodesktop::MessageBoxKind::Ok);

    // This short text fits whole, so the click below must add no second box.
    h.ed().showFileInfo("Mix.wav", true);
    (void)h.platform().getImage();
    h.click(kTagFileInfo);
    EXPECT_EQ(h.boxes.getShown().size(), 1u);
}

// --- The settings page ---

TEST(AppEditorSettingsPage, HidesTheStripAndThePlugInWindowUntilBack)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    // Cleared so only the window calls this test causes are compared.
    h.windows.calls.clear();
    h.click(kTagSettings);
    EXPECT_FALSE(h.views().mainStrip->isVisible());
    EXPECT_TRUE(h.ed().isSettingsShown());
    EXPECT_EQ(h.windows.calls, std::vector<std::string>{"hide plug-in"});
    EXPECT_EQ(h.events.events().back().code, kUsageSettingsTab);

    // The on-top change reaches the windows controller only at Back, after the plug-in window is
    // shown again.
    h.click(kTagAlwaysOnTop);
    h.click(kTagBack);
    EXPECT_TRUE(h.views().mainStrip->isVisible());
    EXPECT_FALSE(h.ed().isSettingsShown());
    EXPECT_EQ(h.windows.calls, (std::vector<std::string>{"hide plug-in", "show plug-in", "on top"}));
    EXPECT_TRUE(h.core().jobSettings().alwaysOnTop);
    // Unchanged at the next Back: not asked again.
    h.click(kTagSettings);
    h.click(kTagBack);
    // Nothing changed this time, so Back shows the plug-in window and asks for no on-top call.
    EXPECT_EQ(h.windows.calls.back(), "show plug-in");
}

TEST(AppEditorSettingsPage, FolderChoosersAndRevealSendTheirEvents)
{
    EditorHarness h([](HostSettings& s) { s.watchMode = true; });
    ASSERT_TRUE(h.opened);
    // Both paths lie under the harness root but are never created; the chooser just returns them.
    const std::string destination = h.folders.root / "NewDestination";
    const std::string temp = h.folders.root / "NewTemp";
    h.click(kTagSettings);
    h.chooser.answer({destination});
    h.click(kTagChooseDestination);
    h.chooser.answer({temp});
    h.click(kTagChooseTemp);
    h.click(kTagChooseSource);  // cancelled: nothing changes, no event
    h.revealAnswer = false;     // the file manager could not be started: the event goes anyway
    h.click(kTagRevealSource);
    h.click(kTagRevealDestination);

    // Three requests: destination, temp, and the cancelled source chooser. Reveal asks the chooser
    // nothing.
    ASSERT_EQ(h.chooser.getRequests().size(), 3u);
    EXPECT_EQ(h.chooser.getRequests()[0].title, "Select Destination Folder");
    EXPECT_EQ(h.chooser.getRequests()[0].initialFolder, h.folders.destination());
    EXPECT_EQ(h.chooser.getRequests()[1].title, "Select Temp Folder");
    EXPECT_EQ(h.views().destPathText->getText(), destination);
    EXPECT_EQ(h.views().tempPathText->getText(), temp);
    EXPECT_EQ(h.views().sourcePathText->getText(), h.folders.source());
    // Both reveals are recorded although the reveal service reports failure.
    EXPECT_EQ(h.revealed, (std::vector<std::string>{h.folders.source(), destination}));
    const auto codes = h.eventCodes();
    // Only the last four codes are compared, since opening the editor and the Settings click send
    // events first.
    EXPECT_EQ(std::vector<std::int32_t>(codes.end() - 4, codes.end()),
              (std::vector<std::int32_t>{kUsageChooseDestinationFolder, kUsageChooseTempFolder,
                                         kUsageRevealSourceFolder, kUsageRevealDestinationFolder}));
    // No folder is made for a chosen destination or temp folder.
    EXPECT_FALSE(std::filesystem::exists(destination));

    // The chosen folders reach the core's job settings only at Back.
    h.click(kTagBack);
    EXPECT_EQ(h.core().jobSettings().destFolder, destination);
    EXPECT_EQ(h.core().jobSettings().tempFolder, temp);
}

TEST(AppEditorSettingsPage, MissingFoldersAreMadeAtStart)
{
    std::string root;
    EditorHarness h([&root](HostSettings& s) {
        // A sibling of the harness's Source folder, so none of these folders exist before the
        // editor opens.
        root = s.sourceFolder + "/../Fresh";
        s.sourceFolder = root + "/Source";
        s.tempFolder = root + "/Temp";
        s.destFolder = root + "/Destination";
    });
    ASSERT_TRUE(h.opened);
    // Processed and Rejected inside Source are made as well as the three configured folders.
    for (const char* folder : {"Source", "Source/Processed", "Source/Rejected", "Temp", "Destination"}) {
        EXPECT_TRUE(std::filesystem::is_directory(root + "/" + folder)) << folder;
    }
}

TEST(AppEditorSettingsPage, ControlsTakeNoMouseWhileBusy)
{
    // Same-as-source is on, so the destination controls have a second reason to stay off after the
    // busy state ends.
    EditorHarness h([](HostSettings& s) { s.sameAsSource = true; });
    ASSERT_TRUE(h.opened);
    h.ed().setBusy(true);
    // While busy, every control that changes the job's settings ignores the mouse.
    for (const std::int32_t tag : {kTagWatchMode, kTagWhenAdded, kTagChooseDestination, kTagRevealDestination,
                                   kTagSameAsSource, kTagChooseTemp, kTagIfFileExists, kTagAlwaysOnTop,
                                   kTagAddDescriptors, kTagAddWarning, kTagDeleteSource}) {
        EXPECT_FALSE(h.control(tag)->getMouseEnabled()) << tag;
    }
    // These stay clickable while busy: leaving the page, the source folder's controls and Update
    // BWF.
    for (const std::int32_t tag : {kTagBack, kTagChooseSource, kTagRevealSource, kTagUpdateBwf}) {
        EXPECT_TRUE(h.control(tag)->getMouseEnabled()) << tag;
    }
    h.ed().setBusy(false);
    // Ending the busy state gives the mouse back to the settings controls.
    EXPECT_TRUE(h.control(kTagWatchMode)->getMouseEnabled());
    // The destination stays unused (same as source): its buttons stay off.
    EXPECT_FALSE(h.control(kTagChooseDestination)->getMouseEnabled());
    EXPECT_FALSE(h.control(kTagRevealDestination)->getMouseEnabled());
}

} // namespace
