// AppEditor over the real job core, offscreen: the main window's reactions to its controls, its
// enable and visibility rules, settings, choosers and message boxes, and the calls that arrive
// from the worker threads.

#include "AppEditorTestSupport.h"

#include "COptionMenu.h"
#include "CTextEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

using appeditortest::EditorHarness;
using mivodesktop::FileChooserMode;
using mivodesktop::MessageBoxButton;
using mivodesktop::MessageBoxKind;

namespace {

// Counts how many events carry the given code.
int count(const std::vector<std::int32_t>& codes, std::int32_t code)
{
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

bool contains(const std::vector<std::string>& entries, const std::string& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// The brightest channel of any pixel in rect: the text drawn there over the black page.
int brightest(EditorHarness& h, const mivokit::CRect& rect)
{
    // CRect coordinates are truncated to ints; right and bottom are exclusive.
    int result = 0;
    for (int y = static_cast<int>(rect.top); y < static_cast<int>(rect.bottom); ++y) {
        for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right); ++x) {
            const pixelprobe::Rgba pixel = h.at(x, y);
            result = std::max({result, int(pixel.r), int(pixel.g), int(pixel.b)});
        }
    }
    return result;
}

// Every pixel in rect is a grey (r = g = b).
bool allGrey(EditorHarness& h, const mivokit::CRect& rect)
{
    for (int y = static_cast<int>(rect.top); y < static_cast<int>(rect.bottom); ++y) {
        for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right); ++x) {
            const pixelprobe::Rgba pixel = h.at(x, y);
            // Strict equality with no tolerance, so any tinted anti-aliasing fails the check.
            if (pixel.r != pixel.g || pixel.g != pixel.b) {
                return false;
            }
        }
    }
    return true;
}

// A fatal ASSERT in a void helper ends only this helper, not the calling test.
void showSettingsPage(EditorHarness& h)
{
    h.click(kTagSettings);
    ASSERT_TRUE(h.ed().isSettingsShown());
}

// ---------------------------------------------------------------------------------------------
// The edge cases of the main window, one table.

struct EdgeCase
{
    // Doubles as the gtest instance name, so each must be unique and a valid identifier.
    const char* name;
    // Adjusts the settings before the harness opens; {} means the defaults.
    std::function<void(HostSettings&)> settings;
    // Runs against the opened harness.
    std::function<void(EditorHarness&)> check;
};

void pushButtonActsOnce(EditorHarness& h)
{
    // One click gives one chooser request and one FileChosen event.
    h.click(kTagChooseFiles);
    EXPECT_EQ(h.chooser.getRequests().size(), 1u);
    EXPECT_EQ(count(h.eventCodes(), kUsageFileChosen), 1);
    // The release elsewhere reports only 0.0: nothing happens.
    h.control(kTagChooseFiles)->setValue(0.0f);
    h.ed().valueChanged(h.control(kTagChooseFiles));
    EXPECT_EQ(h.chooser.getRequests().size(), 1u);
    // Settings acts once per click too.
    h.click(kTagSettings);
    EXPECT_EQ(count(h.eventCodes(), kUsageSettingsTab), 1);
}

// The chooser is given no answer first, so the click reports "0" and leaves the field empty.
void cancelledChooserSendsZeroAndOpensAtFileInfo(EditorHarness& h)
{
    h.click(kTagChooseFiles);
    ASSERT_EQ(h.chooser.getRequests().size(), 1u);
    const auto& first = h.chooser.getRequests()[0];
    EXPECT_EQ(first.initialFolder, "");  // the field is empty at start
    EXPECT_EQ(first.title, "Choose a file");
    EXPECT_EQ(first.mode, FileChooserMode::OpenFiles);
    ASSERT_FALSE(h.events.events().empty());
    EXPECT_EQ(h.events.events().back().code, kUsageFileChosen);
    EXPECT_EQ(h.events.events().back().text, "0");
    EXPECT_EQ(h.fileInfo(), "");
    EXPECT_FALSE(contains(h.effect.log(), "cmd0 2"));  // nothing was started

    const std::string source = h.writeSource("Take 1.wav");
    // With one file chosen, the event reports "1" and the field shows text.
    h.chooser.answer({source});
    h.click(kTagChooseFiles);
    EXPECT_EQ(h.events.events().back().text, "1");
    const std::string shown = h.fileInfo();
    EXPECT_FALSE(shown.empty());
    h.click(kTagChooseFiles);
    ASSERT_EQ(h.chooser.getRequests().size(), 3u);
    // The third request opens at whatever the field shows.
    EXPECT_EQ(h.chooser.getRequests()[2].initialFolder, shown);
}

void watchSwitchShowsRowsAtOnceButtonsAfterBack(EditorHarness& h)
{
    // The rows of the settings page change at the click; the jobs' mode and the main page wait for
    // Back.
    showSettingsPage(h);
    h.click(kTagWatchMode);
    EXPECT_EQ(h.control(kTagWatchMode)->getValueNormalized(), 1.0f);
    EXPECT_FALSE(h.views().whenAddedGroup->isVisible());
    EXPECT_FALSE(h.views().sameAsSourceLabel->isVisible());
    EXPECT_FALSE(h.control(kTagSameAsSource)->isVisible());
    EXPECT_TRUE(h.views().deleteSourceLabel->isVisible());
    EXPECT_TRUE(h.control(kTagDeleteSource)->isVisible());
    // The jobs' mode and the main page wait for Back.
    EXPECT_FALSE(h.ed().isWatchMode());
    EXPECT_TRUE(h.button(kTagAnalyze)->isVisible());
    EXPECT_FALSE(h.button(kTagStartWatching)->isVisible());

    h.click(kTagBack);
    EXPECT_TRUE(h.ed().isWatchMode());
    EXPECT_FALSE(h.button(kTagAnalyze)->isVisible());
    EXPECT_FALSE(h.button(kTagAnalyzeAndProcess)->isVisible());
    EXPECT_TRUE(h.button(kTagStartWatching)->isVisible());
    // In watch mode, Choose is disabled.
    EXPECT_FALSE(h.button(kTagChooseFiles)->isEnabled());

    // And back to manual mode: the rows come back at once.
    showSettingsPage(h);
    h.click(kTagWatchMode);
    EXPECT_TRUE(h.views().whenAddedGroup->isVisible());
    EXPECT_TRUE(h.control(kTagSameAsSource)->isVisible());
    EXPECT_FALSE(h.control(kTagDeleteSource)->isVisible());
    EXPECT_TRUE(h.button(kTagStartWatching)->isVisible());
}

void backWithChangedModeClearsFileInfoAndResets(EditorHarness& h)
{
    h.chooser.answer({h.writeSource("Take 1.wav")});
    h.click(kTagChooseFiles);
    const std::string shown = h.fileInfo();
    ASSERT_FALSE(shown.empty());

    // Back with the same mode keeps the file information and sends nothing.
    showSettingsPage(h);
    // The log is cleared so that only what Back sends is seen.
    h.effect.clearLog();
    h.click(kTagBack);
    EXPECT_EQ(h.fileInfo(), shown);
    EXPECT_TRUE(h.effect.log().empty());

    showSettingsPage(h);
    h.click(kTagWatchMode);
    h.click(kTagBack);
    EXPECT_EQ(h.fileInfo(), "");
    // Changing the mode and going Back sends exactly "cmd1 1", clears the field, and stops any
    // watching.
    EXPECT_EQ(h.effect.log(), std::vector<std::string>{"cmd1 1"});
    EXPECT_FALSE(h.core().isWatching());
}

void sameAsSourceGreysTheDestination(EditorHarness& h)
{
    showSettingsPage(h);
    // With same-as-source on in manual mode, both destination buttons are disabled and their texts
    // use the unused colour.
    EXPECT_FALSE(h.button(kTagChooseDestination)->isEnabled());
    EXPECT_FALSE(h.button(kTagRevealDestination)->isEnabled());
    EXPECT_EQ(h.views().destLabel->getFontColor(), kUnusedTextColor);
    EXPECT_EQ(h.views().destPathText->getFontColor(), kUnusedTextColor);
    // As a person sees it: both texts grey, none brighter than (100, 100, 100).
    const mivokit::CRect label = h.frameRect(*h.views().destLabel);
    const mivokit::CRect path = h.frameRect(*h.views().destPathText);
    // (Anti-aliasing may leave the brightest pixel a little under the text colour.)
    h.platform().paint();
    // Only after a paint do the pixels show the greyed texts; each must peak near 100 and stay
    // pure grey.
    EXPECT_NEAR(brightest(h, label), 100, 3);
    EXPECT_NEAR(brightest(h, path), 100, 3);
    EXPECT_TRUE(allGrey(h, label));
    EXPECT_TRUE(allGrey(h, path));

    // Switched off: enabled and bright again.
    h.click(kTagSameAsSource);
    EXPECT_TRUE(h.button(kTagChooseDestination)->isEnabled());
    EXPECT_TRUE(h.button(kTagRevealDestination)->isEnabled());
    h.platform().paint();
    EXPECT_NEAR(brightest(h, label), 214, 3);
    // 150 matches the path colour's level checked in the views test.
    EXPECT_NEAR(brightest(h, path), 150, 3);

    // On again, then watch mode on the page: needed again.
    h.click(kTagSameAsSource);
    EXPECT_FALSE(h.button(kTagChooseDestination)->isEnabled());
    h.click(kTagWatchMode);
    // Watch mode needs a destination again even while same-as-source stays on.
    EXPECT_TRUE(h.button(kTagChooseDestination)->isEnabled());
    EXPECT_EQ(h.views().destLabel->getFontColor(), kTextColor);
}

void whenAddedTwoDisablesBothButtons(EditorHarness& h)
{
    // A busy cycle with a file shown must still leave both buttons disabled under when-added 2.
    h.ed().showFileInfo("Take 1.wav", true);
    h.ed().setBusy(true);
    h.ed().setBusy(false);
    EXPECT_FALSE(h.button(kTagAnalyze)->isEnabled());
    EXPECT_FALSE(h.button(kTagAnalyzeAndProcess)->isEnabled());
    EXPECT_EQ(h.button(kTagAnalyze)->getText(), "Auto Analyze");
    EXPECT_EQ(h.button(kTagAnalyzeAndProcess)->getText(), "Auto Analyze & Process");
}

void whenAddedOneDisablesAnalyzeOnly(EditorHarness& h)
{
    // Under when-added 1 only Analyze stays disabled after the job; Analyze & Process keeps its
    // plain label.
    h.ed().setBusy(true);
    EXPECT_FALSE(h.button(kTagAnalyzeAndProcess)->isEnabled());
    h.ed().setBusy(false);
    EXPECT_FALSE(h.button(kTagAnalyze)->isEnabled());
    EXPECT_TRUE(h.button(kTagAnalyzeAndProcess)->isEnabled());
    EXPECT_EQ(h.button(kTagAnalyze)->getText(), "Auto Analyze");
    EXPECT_EQ(h.button(kTagAnalyzeAndProcess)->getText(), "Analyze & Process");
}

void askUserOnTheGuiThreadShowsAtOnce(EditorHarness& h)
{
    h.boxes.answer(MessageBoxButton::Retry);
    // On the GUI thread the box shows at once, and Retry makes askUser return true.
    EXPECT_TRUE(h.ed().askUser("Caption", "Text", kMessageBoxRetryCancel));
    ASSERT_EQ(h.boxes.getShown().size(), 1u);
    EXPECT_EQ(h.boxes.getShown()[0].caption, "Caption");
    EXPECT_EQ(h.boxes.getShown()[0].kind, MessageBoxKind::RetryCancel);
}

void askUserFromAWorkerWaitsForIdle(EditorHarness& h)
{
    h.boxes.answer(MessageBoxButton::Retry);
    std::atomic<int> answer{-1};
    // -1 marks a worker that is still blocked in askUser.
    std::thread worker([&] { answer = h.ed().askUser("Caption", "Text", kMessageBoxRetryCancel) ? 1 : 0; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls for up to 20 seconds until the worker's question is posted.
    while (!h.core().hasPostedQuestion() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(h.core().hasPostedQuestion());
    EXPECT_TRUE(h.boxes.getShown().empty());
    // Until the GUI thread idles, no box is shown and the worker stays blocked.
    EXPECT_EQ(answer, -1);
    // This idle shows the box, and its Retry answer frees the worker with 1.
    h.ed().idle();
    EXPECT_EQ(h.boxes.getShown().size(), 1u);
    worker.join();
    EXPECT_EQ(answer, 1);
}

void okBoxAnswersFalse(EditorHarness& h)
{
    // Even a box that reported Retry: an OK box has no Retry.
    h.boxes.answer(MessageBoxButton::Retry);
    EXPECT_FALSE(h.ed().askUser("Caption", "Text", kMessageBoxOk));
    h.boxes.answer(MessageBoxButton::Ok);
    EXPECT_FALSE(h.ed().askUser("Caption", "Text", kMessageBoxOk));
    // Cancel (Escape too) in a Retry/Cancel box.
    h.boxes.answer(MessageBoxButton::Cancel);
    EXPECT_FALSE(h.ed().askUser("Caption", "Text", kMessageBoxRetryCancel));
    // The first box was shown as an OK box.
    EXPECT_EQ(h.boxes.getShown().at(0).kind, MessageBoxKind::Ok);
}

void closeDuringAJobAbortsAndJoins(EditorHarness& h)
{
    // Starts a job that stays running long enough for close to meet it.
    ASSERT_TRUE(h.startSlowJob(kTagAnalyzeAndProcess));
    EXPECT_TRUE(h.ed().isBusy());
    h.ed().close();
    EXPECT_EQ(h.core().jobOutcome(), JobOutcome::Aborted) << "close aborts the pass rather than waiting for it";
    EXPECT_FALSE(h.core().isJobActive());
    EXPECT_FALSE(h.views().isOpen());
}

void optionsStoredWithoutBack(EditorHarness& h)
{
    showSettingsPage(h);
    // Each click flips the option from its default, as the arrows show.
    h.click(kTagAddDescriptors);      // on → off
    h.click(kTagUpdateBwf);           // on → off
    h.click(kTagAlwaysOnTop);         // off → on
    // With 3 entries, 1.0 selects index 2, which this test expects to be stored as
    // kIfFileExistsKeepExisting.
    h.change(kTagIfFileExists, 1.0f); // "Abort"
    // 0.5 selects index 1 of 3.
    h.change(kTagWhenAdded, 0.5f);    // "Analyze"
    h.click(kTagWatchMode);
    h.click(kTagDeleteSource);
    // close without Back must still store every change made on the page.
    h.ed().close();
    EXPECT_FALSE(h.settings.addDescriptors);
    EXPECT_FALSE(h.settings.updateBwf);
    EXPECT_TRUE(h.settings.addWarning);
    EXPECT_TRUE(h.settings.alwaysOnTop);
    EXPECT_EQ(h.settings.ifFileExists, kIfFileExistsKeepExisting);
    EXPECT_EQ(h.settings.whenAddedAction, kWhenAddedAnalyze);
    EXPECT_TRUE(h.settings.watchMode);
    EXPECT_TRUE(h.settings.delAfterProcess);
    // No job used them.
    EXPECT_TRUE(h.core().jobSettings().addDescriptors);
    EXPECT_FALSE(h.core().jobSettings().watchMode);
}

void choosingASourceFolderCreatesItsSubfolders(EditorHarness& h)
{
    // The folders root is joined as a path and converted to a string for comparisons below.
    const std::string chosen = h.folders.root / "Elsewhere/Watched";
    std::filesystem::create_directories(chosen);
    h.chooser.answer({chosen});
    showSettingsPage(h);
    // The source rows show in watch mode (in manual mode the when-added group covers them).
    h.click(kTagWatchMode);
    h.click(kTagChooseSource);
    ASSERT_EQ(h.chooser.getRequests().size(), 1u);
    EXPECT_EQ(h.chooser.getRequests()[0].title, "Select Source Folder");
    EXPECT_EQ(h.chooser.getRequests()[0].initialFolder, h.folders.source());
    EXPECT_EQ(h.chooser.getRequests()[0].mode, FileChooserMode::ChooseFolder);
    EXPECT_EQ(h.views().sourcePathText->getText(), chosen);
    // Choosing a source folder creates Processed and Rejected inside it.
    EXPECT_TRUE(std::filesystem::is_directory(chosen + "/Processed"));
    EXPECT_TRUE(std::filesystem::is_directory(chosen + "/Rejected"));
    EXPECT_EQ(h.events.events().back().code, kUsageChooseSourceFolder);
    // The jobs get it at Back.
    EXPECT_EQ(h.core().jobSettings().sourceFolder, h.folders.source());
    h.click(kTagBack);
    EXPECT_EQ(h.core().jobSettings().sourceFolder, chosen);
    EXPECT_EQ(h.core().jobSettings().processedFolder, chosen + "/Processed");
}

// Each row runs as its own test with a fresh harness.
const EdgeCase kEdgeCases[] = {
    {"PushButtonActsOnceOnOne", {}, pushButtonActsOnce},
    {"CancelledChooserSendsZeroAndChooserOpensAtFileInfo", {}, cancelledChooserSendsZeroAndOpensAtFileInfo},
    {"WatchSwitchShowsRowsAtOnceActionButtonsAfterBack", {}, watchSwitchShowsRowsAtOnceButtonsAfterBack},
    {"BackWithChangedModeClearsFileInfoAndResetsResults", {}, backWithChangedModeClearsFileInfoAndResets},
    {"SameAsSourceInManualModeGreysTheDestination", [](HostSettings& s) { s.sameAsSource = true; },
     sameAsSourceGreysTheDestination},
    {"WhenAddedTwoDisablesBothActionButtons", [](HostSettings& s) { s.whenAddedAction = kWhenAddedAnalyzeAndProcess; },
     whenAddedTwoDisablesBothButtons},
    {"WhenAddedOneDisablesAnalyzeOnly", [](HostSettings& s) { s.whenAddedAction = kWhenAddedAnalyze; },
     whenAddedOneDisablesAnalyzeOnly},
    {"AskUserOnTheGuiThreadShowsTheBoxAtOnce", {}, askUserOnTheGuiThreadShowsAtOnce},
    {"AskUserFromAWorkerWaitsForTheNextIdle", {}, askUserFromAWorkerWaitsForIdle},
    {"OkBoxAnswersFalse", {}, okBoxAnswersFalse},
    {"CloseDuringAJobAbortsAndJoinsBothThreads", {}, closeDuringAJobAbortsAndJoins},
    {"OptionsChangedAndClosedWithoutBackAreStored", {}, optionsStoredWithoutBack},
    {"ChoosingASourceFolderCreatesProcessedAndRejected", {}, choosingASourceFolderCreatesItsSubfolders},
};

class MainWindowEdgeCase : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(MainWindowEdgeCase, Holds)
{
    // The case's settings function shapes the harness before it opens.
    EditorHarness h(GetParam().settings);
    ASSERT_TRUE(h.opened);
    GetParam().check(h);
}

// Test names come from EdgeCase::name.
INSTANTIATE_TEST_SUITE_P(Cases, MainWindowEdgeCase, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

} // namespace
