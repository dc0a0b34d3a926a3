// AppEditor called from the worker threads while the GUI thread idles: no view is touched off the
// GUI thread (the kit asserts it in this build), the changes show after one idle, and closing
// answers a worker that waits for a question.

#include "AppEditorTestSupport.h"

#include "CBitmap.h"
#include "CTextEdit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using appeditortest::EditorHarness;
using mivodesktop::MessageBoxButton;

namespace {

bool waitForPostedQuestion(AppCore& core)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!core.hasPostedQuestion()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::int32_t backgroundId(CKickTextButton* button)
{
    return button->getBackground() != nullptr ? button->getBackground()->getResourceId() : -1;
}

TEST(AppEditorWorkerCalls, ChangeTheViewsOnlyAtTheNextIdle)
{
    EditorHarness h([](HostSettings& s) { s.whenAddedAction = kWhenAddedShowOnly; });
    ASSERT_TRUE(h.opened);
    ASSERT_EQ(backgroundId(h.button(kTagAnalyzeAndProcess)), kBitmapWideButton);

    std::thread worker([&] {
        h.ed().showFileInfo("From a worker", true);
        h.ed().setBusy(true);
        h.ed().setActionButtonState(1, true);
        h.ed().showAbortButton(false);
        h.ed().setWatching(true);
    });
    worker.join();
    // Nothing drawn has changed yet.
    EXPECT_EQ(h.fileInfo(), "");
    EXPECT_TRUE(h.button(kTagSettings)->isEnabled());
    EXPECT_EQ(backgroundId(h.button(kTagAnalyzeAndProcess)), kBitmapWideButton);
    EXPECT_FALSE(h.button(kTagAbort)->isVisible());
    EXPECT_FALSE(h.views().watchingLabel->isVisible());
    EXPECT_TRUE(h.windows.calls.empty() || h.windows.calls.back() != "disable plug-in");
    // The job state itself is the core's, at once.
    EXPECT_TRUE(h.ed().isBusy());
    EXPECT_TRUE(h.core().isWatching());

    h.platform().paint();
    h.platform().resetInvalidationCount();
    h.ed().idle();
    EXPECT_EQ(h.fileInfo(), "From a worker");
    EXPECT_FALSE(h.button(kTagSettings)->isEnabled());
    EXPECT_FALSE(h.button(kTagChooseFiles)->isEnabled());
    EXPECT_FALSE(h.button(kTagAnalyze)->isEnabled());
    EXPECT_FALSE(h.control(kTagWatchMode)->getMouseEnabled());
    EXPECT_EQ(backgroundId(h.button(kTagAnalyzeAndProcess)), kBitmapWideButtonRunning);
    EXPECT_TRUE(h.button(kTagAbort)->isVisible());
    EXPECT_TRUE(h.views().watchingLabel->isVisible());
    EXPECT_EQ(h.button(kTagStartWatching)->getText(), "Stop Watching");
    EXPECT_EQ(h.windows.calls.back(), "disable plug-in");
    // setBusy's redraw of the whole frame.
    EXPECT_GT(h.platform().getInvalidationCount(), 0u);

    // The job ends from the worker again: the running look goes.
    std::thread ending([&] {
        h.ed().setActionButtonState(1, false);
        h.ed().setBusy(false);
    });
    ending.join();
    h.ed().idle();
    EXPECT_EQ(backgroundId(h.button(kTagAnalyzeAndProcess)), kBitmapWideButton);
    EXPECT_TRUE(h.button(kTagAnalyze)->isEnabled());
    EXPECT_TRUE(h.control(kTagWatchMode)->getMouseEnabled());
    EXPECT_EQ(h.windows.calls.back(), "enable plug-in");
}

TEST(AppEditorWorkerCalls, KeepTheirOrderWhileTheGuiThreadIdles)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    constexpr int kRounds = 300;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < kRounds; ++round) {
            h.ed().setBusy(round % 2 == 0);
            h.ed().showFileInfo("Round " + std::to_string(round), round % 3 == 0);
            h.ed().showAbortButton(round % 2 == 1);
            h.ed().setActionButtonState(0, round % 2 == 0);
        }
        h.ed().setBusy(false);
        h.ed().setActionButtonState(0, false);
        done = true;
    });
    while (!done) {
        h.ed().idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    h.ed().idle();
    EXPECT_EQ(h.fileInfo(), "Round " + std::to_string(kRounds - 1));
    EXPECT_FALSE(h.button(kTagAbort)->isVisible());  // the last round hid it
    EXPECT_TRUE(h.button(kTagSettings)->isEnabled());
    EXPECT_EQ(backgroundId(h.button(kTagAnalyze)), kBitmapWideButton);

    // A change the GUI thread makes itself comes after those queued before it: the next idle does
    // not put an older worker text back.
    std::thread late([&] { h.ed().showFileInfo("Worker", true); });
    late.join();
    h.ed().showFileInfo("GUI", true);
    EXPECT_EQ(h.fileInfo(), "GUI");
    h.ed().idle();
    EXPECT_EQ(h.fileInfo(), "GUI");
}

TEST(AppEditorWorkerCalls, CloseAnswersAWorkerWaitingForAQuestion)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    h.boxes.answer(MessageBoxButton::Retry);
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = h.ed().askUser("Caption", "Retry?", kMessageBoxRetryCancel) ? 1 : 0; });
    ASSERT_TRUE(waitForPostedQuestion(h.core()));

    h.ed().close();
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(h.boxes.getShown().empty());
    // Later questions are answered Cancel at once.
    std::thread late([&] { answer = h.ed().askUser("Caption", "Again?", kMessageBoxRetryCancel) ? 1 : 0; });
    late.join();
    EXPECT_EQ(answer, 0);
}

TEST(AppEditorTexts, NamesThatAreNotUtf8ShowWithReplacementCharacters)
{
    EditorHarness h;
    ASSERT_TRUE(h.opened);
    const std::string name = std::string("Take \xff\xfe 1.wav");
    const std::string path = h.writeSource(name);
    h.chooser.answer({path});
    EXPECT_NO_THROW(h.click(kTagChooseFiles));
    EXPECT_NE(h.fileInfo().find("\xff\xfe"), std::string::npos);
    std::thread worker([&] { h.ed().showFileInfo("Bad \xc3\x28 text", false); });
    worker.join();
    EXPECT_NO_THROW(h.ed().idle());
    EXPECT_NO_THROW(h.platform().paint());
    EXPECT_EQ(h.fileInfo(), "Bad \xc3\x28 text");
    h.boxes.answer(MessageBoxButton::Ok);
    EXPECT_NO_THROW(h.ed().askUser("Caption \xff", "Text \xfe", kMessageBoxOk));
    ASSERT_EQ(h.boxes.getShown().size(), 1u);
    EXPECT_EQ(h.boxes.getShown()[0].caption, "Caption \xff");
}

} // namespace
