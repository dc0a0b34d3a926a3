// The whole MivoHost program under Xvfb, clicked where a person clicks by mistake or out of habit: greyed
// buttons and bare ground over the hidden settings page, the when-added group over the hidden source rows,
// Settings after watching, warning boxes closed by a key whose release never reaches them, a watched
// folder renamed while watched (and while a file of it is processed), and a second MivoHost told to watch
// a folder that another watches. What changed is read from the screenshots, the settings file the program
// writes at its close, the folders, and a stand-in for the file manager.

#include "MivoHostProgramFixture.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace mivohosttest;

// The middle of Start Watching (and Analyze) and the watch-folder switch on the settings page.
constexpr int kStartWatchingX = 105;
constexpr int kStartWatchingY = 50;
constexpr int kWatchSwitchX = 328;
constexpr int kWatchSwitchY = 60;
constexpr int kSwitchLeft = 320;
constexpr int kSwitchTop = 52;
constexpr int kSwitchSize = 17;

// Choose (at 220, 10) shows its bitmap without the grey overlay.
bool chooseEnabled(cairo_surface_t* shot)
{
    return pixelprobe::pixelNear(shot, 220 + 3, 10 + 3, bitmapPixel(204, 3, 3), 2);
}
constexpr int kChooseX = 275;
constexpr int kChooseY = 20;

// Settings shows its bitmap without the grey overlay.
bool settingsEnabled(cairo_surface_t* shot)
{
    return pixelprobe::pixelNear(shot, 335 + 3, 10 + 3, bitmapPixel(204, 3, 3), 2);
}

// A pixel of bitmap 206 as the page shows it, over its black ground.
Rgba switchPixel(int x, int y)
{
    const Rgba c = bitmapPixel(206, x, y);
    const auto over = [&c](int channel) { return (channel * c.a + 127) / 255; };
    return {over(c.r), over(c.g), over(c.b), 255};
}

// The watch-folder switch, on the settings page, shows its "on" image (the lower of bitmap 206):
// every pixel where the two images differ matches the on image.
bool watchSwitchOn(cairo_surface_t* shot)
{
    int differing = 0;
    for (int y = 0; y < kSwitchSize; ++y) {
        for (int x = 0; x < kSwitchSize; ++x) {
            const Rgba off = switchPixel(x, y);
            const Rgba on = switchPixel(x, y + kSwitchSize);
            if (pixelprobe::near(off, on, 30)) {
                continue;
            }
            ++differing;
            if (!pixelprobe::near(pixelprobe::pixelAt(shot, kSwitchLeft + x, kSwitchTop + y), on, 8)) {
                return false;
            }
        }
    }
    return differing > 0;
}

class MivoHostPages : public MivoHostProgram
{
protected:
    // Settings for the next start: watch mode or not, the when-added action, the watched folder.
    void saveSettings(bool watchMode, std::int32_t whenAddedAction)
    {
        HostSettings settings;
        settings.watchMode = watchMode;
        settings.whenAddedAction = whenAddedAction;
        settings.sourceFolder = watchedFolder;
        ASSERT_TRUE(settings.saveSettings());
    }

    // Starts MivoHost with a file manager of the test's own first on its PATH, which notes each
    // folder it is asked to show in `revealedFile`; waits until the plug-in editor shows.
    void startWithFakeFileManager()
    {
        const fs::path bin = home / "bin";
        fs::create_directories(bin);
        const fs::path fake = bin / "xdg-open";
        std::ofstream(fake) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << revealedFile << "'\n";
        ::chmod(fake.c_str(), 0755);
        programs.push_back(std::make_unique<guitest::ChildProcess>(
            "sh", std::vector<std::string>{"-c", "PATH='" + bin.string() + "':\"$PATH\" exec '" + MIVOHOST + "'"}));
        ASSERT_TRUE(programs.back()->isRunning());
        ASSERT_NO_FATAL_FAILURE(findWindows());
        const mivokit::CairoSurfacePtr shot = screenshotShowing(showsEditorBackground);
        ASSERT_TRUE(shot != nullptr && showsEditorBackground(shot.get()));
    }

    // Starts MivoHost with a chooser program of the test's own first on its PATH (as zenity), which
    // notes each call in `chooserCalls` and answers `chosen`; waits until the plug-in editor shows.
    void startWithFakeChooser(const std::string& chosen)
    {
        const fs::path bin = home / "bin";
        fs::create_directories(bin);
        const fs::path fake = bin / "zenity";
        std::ofstream(fake) << "#!/bin/sh\necho called >> '" << chooserCalls << "'\n"
                            << "printf '%s\\n' '" << chosen << "'\n";
        ::chmod(fake.c_str(), 0755);
        programs.push_back(std::make_unique<guitest::ChildProcess>(
            "sh", std::vector<std::string>{"-c", "PATH='" + bin.string() + "':\"$PATH\" exec '" + MIVOHOST + "'"}));
        ASSERT_TRUE(programs.back()->isRunning());
        ASSERT_NO_FATAL_FAILURE(findWindows());
        const mivokit::CairoSurfacePtr shot = screenshotShowing(showsEditorBackground);
        ASSERT_TRUE(shot != nullptr && showsEditorBackground(shot.get()));
    }

    std::size_t chooserCallCount() const
    {
        std::ifstream in(chooserCalls);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);) {
            ++count;
        }
        return count;
    }

    std::vector<std::string> revealed() const
    {
        std::vector<std::string> lines;
        std::ifstream in(revealedFile);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // A click, and time for the program to act on it (its idle step is 20 ms).
    void clickAndSettle(int x, int y)
    {
        ASSERT_TRUE(click(x, y));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    void openSettingsPage()
    {
        ASSERT_TRUE(click(kSettingsX, kSettingsY));
        ASSERT_TRUE(waitUntil([&] { return !isViewable(editorWindow); })) << "the settings page did not open";
    }

    void leaveSettingsPage()
    {
        ASSERT_TRUE(click(kSettingsX, kSettingsY));  // Back lies where Settings lies
        ASSERT_TRUE(waitUntil([&] { return isViewable(editorWindow); })) << "the main page did not come back";
    }

    // The switch as the settings page shows it, the page open for the look.
    bool watchSwitchShownOn(const std::string& name)
    {
        const mivokit::CairoSurfacePtr shot =
            screenshotShowing([](cairo_surface_t* image) { return hasInk(image, 30, 145, 150, 166, 180); });
        EXPECT_NE(shot, nullptr);
        if (shot == nullptr) {
            return false;
        }
        keep(shot.get(), name);
        pixelprobe::PngOnFailure png(shot.get(), "_" + name);
        return watchSwitchOn(shot.get());
    }

    void setWatching(bool on)
    {
        ASSERT_TRUE(click(kStartWatchingX, kStartWatchingY));
        // Settings is greyed exactly while watching.
        const mivokit::CairoSurfacePtr shot = screenshotShowing(
            [on](cairo_surface_t* image) { return settingsEnabled(image) != on; });
        ASSERT_TRUE(shot != nullptr && settingsEnabled(shot.get()) != on) << (on ? "watching" : "stopped");
    }

    const std::string watchedFolder = home / "watched";
    const std::string revealedFile = home / "revealed.txt";
    const std::string chooserCalls = home / "chooser-calls.txt";
};

struct ModeCase : mivotest::NamedCase
{
    bool watchMode;
    // Points of the main page over the hidden watch-folder switch and Back, each clicked once.
    std::vector<std::pair<int, int>> mainPoints;
};

const ModeCase kModeCases[] = {
    // "Auto Analyze & Process" is greyed over the switch; the bare strip lies below it.
    {{"Manual"}, false, {{kWatchSwitchX, 58}, {kWatchSwitchX, 66}}},
    // While watching: Settings greyed over Back, the bare strip where the action buttons are not.
    {{"Watch"}, true, {{kSettingsX, kSettingsY}, {kWatchSwitchX, 58}, {kWatchSwitchX, 66}}},
};

class MivoHostStrayClicks : public MivoHostPages, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(MivoHostStrayClicks, ReachOnlyThePageShown)
{
    const ModeCase& mode = GetParam();
    fs::create_directories(watchedFolder);
    ASSERT_NO_FATAL_FAILURE(saveSettings(mode.watchMode, mode.watchMode ? kWhenAddedShowOnly : kWhenAddedAnalyzeAndProcess));
    ASSERT_NO_FATAL_FAILURE(startWithFakeFileManager());

    for (const auto& [x, y] : mode.mainPoints) {
        SCOPED_TRACE("main page (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        if (mode.watchMode) {
            ASSERT_NO_FATAL_FAILURE(setWatching(true));
        }
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(x, y));
        EXPECT_TRUE(isViewable(editorWindow)) << "still the main page";
        if (mode.watchMode) {
            ASSERT_NO_FATAL_FAILURE(setWatching(false));
        }
        ASSERT_NO_FATAL_FAILURE(openSettingsPage());
        EXPECT_EQ(watchSwitchShownOn("MivoHost_stray_" + mode.name), mode.watchMode);
        ASSERT_NO_FATAL_FAILURE(leaveSettingsPage());
    }

    // The settings page: right of the when-added menu, over the source row's Reveal button. In
    // manual mode the group covers that row; in watch mode the row shows and Reveal works.
    ASSERT_NO_FATAL_FAILURE(openSettingsPage());
    ASSERT_NO_FATAL_FAILURE(clickAndSettle(400, 95));
    if (mode.watchMode) {
        EXPECT_TRUE(waitUntil([&] { return revealed() == std::vector<std::string>{watchedFolder}; }));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(revealed().empty());
    }
    ASSERT_NO_FATAL_FAILURE(leaveSettingsPage());

    EXPECT_EQ(closeWithButton(*programs.front()), 0);
    HostSettings stored;
    ASSERT_TRUE(stored.loadSettings());
    EXPECT_EQ(stored.watchMode, mode.watchMode);
}

INSTANTIATE_TEST_SUITE_P(Modes, MivoHostStrayClicks, testing::ValuesIn(kModeCases), mivotest::CaseName());

// A file processed in watch mode, then Stop Watching: Settings works again, leads out of watch
// mode, and a dropped file is taken.
TEST_F(MivoHostPages, StopWatchingGivesSettingsBackAfterAProcessedFile)
{
    fs::create_directories(watchedFolder);
    ASSERT_NO_FATAL_FAILURE(saveSettings(true, kWhenAddedShowOnly));
    ASSERT_NO_FATAL_FAILURE(startWithFakeFileManager());
    EXPECT_EQ(dropOnPlugIn(writeProgramme("Refused.wav", 2.0)), "refused") << "watch mode takes no drops";

    ASSERT_NO_FATAL_FAILURE(setWatching(true));
    writeProgramme("Watched.wav", 6.0, true, watchedFolder);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(watchedFolder + "/Processed/Watched.wav"); }, std::chrono::seconds(60)))
        << "the watched file was not processed";
    EXPECT_EQ(wavFiles(destinationFolder).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !isViewable(shieldWindow); })) << "the job did not end";
    {
        const mivokit::CairoSurfacePtr shot = guitest::screenshot(mainWindow);
        ASSERT_NE(shot, nullptr);
        EXPECT_FALSE(settingsEnabled(shot.get())) << "greyed while watching";
    }

    ASSERT_NO_FATAL_FAILURE(setWatching(false));
    ASSERT_NO_FATAL_FAILURE(openSettingsPage());
    ASSERT_TRUE(click(kWatchSwitchX, kWatchSwitchY));
    EXPECT_TRUE(screenshotShowing([](cairo_surface_t* image) { return !watchSwitchOn(image); }) != nullptr);
    ASSERT_NO_FATAL_FAILURE(leaveSettingsPage());

    EXPECT_EQ(dropOnPlugIn(writeProgramme("Dropped.wav", 2.0)), "accepted");
    const mivokit::CairoSurfacePtr shot = screenshotShowing(
        [](cairo_surface_t* image) { return fileInfoHasInk(image) && analyzeAndProcessEnabled(image); });
    ASSERT_NE(shot, nullptr);
    keep(shot.get(), "MivoHost_after_watching");
    pixelprobe::PngOnFailure png(shot.get(), "_after_watching");
    EXPECT_TRUE(analyzeAndProcessEnabled(shot.get()));
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Watch mode takes no chosen files, watching or not: Choose stays greyed after Start and Stop
// Watching as at start-up, and a click on it opens no chooser. Out of watch mode it takes clicks,
// and the file chosen is taken.
TEST_F(MivoHostPages, ChooseIsGreyedInWatchModeAndTakesTheFileOutOfIt)
{
    fs::create_directories(watchedFolder);
    ASSERT_NO_FATAL_FAILURE(saveSettings(true, kWhenAddedShowOnly));
    const std::string chosen = writeProgramme("Chosen.wav", 2.0);
    ASSERT_NO_FATAL_FAILURE(startWithFakeChooser(chosen));
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing(showsEditorBackground);
        ASSERT_NE(shot, nullptr);
        EXPECT_FALSE(chooseEnabled(shot.get())) << "greyed at start-up in watch mode";
    }

    ASSERT_NO_FATAL_FAILURE(setWatching(true));
    ASSERT_NO_FATAL_FAILURE(setWatching(false));
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing(settingsEnabled);
        ASSERT_NE(shot, nullptr);
        keep(shot.get(), "MivoHost_choose_after_watching");
        pixelprobe::PngOnFailure png(shot.get(), "_choose_after_watching");
        EXPECT_FALSE(chooseEnabled(shot.get())) << "greyed after Stop Watching";
    }
    ASSERT_NO_FATAL_FAILURE(clickAndSettle(kChooseX, kChooseY));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(chooserCallCount(), 0u) << "the chooser opened in watch mode";

    ASSERT_NO_FATAL_FAILURE(openSettingsPage());
    ASSERT_TRUE(click(kWatchSwitchX, kWatchSwitchY));
    EXPECT_TRUE(screenshotShowing([](cairo_surface_t* image) { return !watchSwitchOn(image); }) != nullptr);
    ASSERT_NO_FATAL_FAILURE(leaveSettingsPage());
    ASSERT_NE(screenshotShowing(chooseEnabled), nullptr) << "Choose takes clicks out of watch mode";
    ASSERT_TRUE(click(kChooseX, kChooseY));
    EXPECT_TRUE(waitUntil([&] { return chooserCallCount() == 1; })) << "the chooser did not open";
    const mivokit::CairoSurfacePtr shot = screenshotShowing(
        [](cairo_surface_t* image) { return fileInfoHasInk(image) && analyzeAndProcessEnabled(image); });
    ASSERT_NE(shot, nullptr);
    pixelprobe::PngOnFailure png(shot.get(), "_chosen");
    EXPECT_TRUE(analyzeAndProcessEnabled(shot.get())) << "the chosen file was not taken";
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Refused drops, each bringing its box, answered with keys.
// Whatever a test of held keys does, the server's keyboard is left with nothing down.
struct ReturnLetGoAtTheEnd
{
    ~ReturnLetGoAtTheEnd() { guitest::xdotool({"keyup", "Return"}); }
};

class MivoHostBoxKeys : public MivoHostPages
{
protected:
    void SetUp() override
    {
        MivoHostPages::SetUp();
        fs::create_directories(sourceFolder);
        std::ofstream(notSound) << "These are notes, not sound.\n";
    }

    // Drops the refused file and answers nothing: the box's window once it has the focus.
    xcb_window_t boxForARefusedDrop()
    {
        EXPECT_EQ(dropOnPlugIn(notSound), "accepted");
        xcb_window_t box = XCB_WINDOW_NONE;
        EXPECT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; })) << "no box";
        EXPECT_TRUE(waitUntil([&] { return focusedWindow() == box; })) << "the box did not take the focus";
        return box;
    }

    bool boxGone()
    {
        return waitUntil([&] { return findWindow(false) == XCB_WINDOW_NONE; });
    }

    xcb_window_t focusedWindow()
    {
        xcb_connection_t* c = observer->get();
        const mivokit::XcbReplyPtr<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return focus ? focus->focus : XCB_WINDOW_NONE;
    }

    std::string notSound = sourceFolder + "/Notes.wav";
};

// `xdotool key --window <box> Return` presses through the server while the box has the focus and
// sends the release to the box's window only if it is still there. A box closed at the press left
// the key down in the server, and every later box lost its first Return. Each box now takes the
// one Return it is given, by that command or by a plain key stroke.
TEST_F(MivoHostBoxKeys, EveryBoxTakesItsFirstReturn)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ReturnLetGoAtTheEnd letGo;

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const xcb_window_t box = boxForARefusedDrop();
        ASSERT_NE(box, XCB_WINDOW_NONE);
        if (round < 3) {
            EXPECT_TRUE(guitest::xdotool({"key", "--window", std::to_string(box), "Return"}));
        } else {
            EXPECT_TRUE(guitest::xdotool({"key", "Return"}));
        }
        ASSERT_TRUE(boxGone()) << "the box did not take its first Return";
    }
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// A Return held down from before a box shows (pressed for another window, or left down in the
// server): its repeats must not answer the box the moment it shows, and the box stays until the
// key is let go and pressed again.
TEST_F(MivoHostBoxKeys, BoxesKeepComingWhileReturnIsHeldFromBefore)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ReturnLetGoAtTheEnd letGo;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_TRUE(guitest::xdotool({"keydown", "Return"}));
        const xcb_window_t box = boxForARefusedDrop();
        ASSERT_NE(box, XCB_WINDOW_NONE);
        // Past the server's repeat delay (660 ms), the box is still there.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(findWindow(false), box) << "a repeat of the held key answered the box";
        EXPECT_TRUE(guitest::xdotool({"keyup", "Return"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(findWindow(false), box) << "the release of a key pressed for another window answered the box";
        EXPECT_TRUE(guitest::xdotool({"key", "Return"}));
        ASSERT_TRUE(boxGone()) << "the box did not close";
    }
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Return held from before a box showed is let go while the main window has the focus, so its
// release goes there: when the box takes the focus again it reads the keyboard afresh, and the
// next Return answers it.
TEST_F(MivoHostBoxKeys, AKeyLetGoWhileAnotherWindowHasTheFocusIsForgotten)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ReturnLetGoAtTheEnd letGo;

    EXPECT_TRUE(guitest::xdotool({"keydown", "Return"}));
    const xcb_window_t box = boxForARefusedDrop();
    ASSERT_NE(box, XCB_WINDOW_NONE);
    ASSERT_TRUE(guitest::xdotool({"windowfocus", std::to_string(mainWindow)}));
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == mainWindow; }));
    EXPECT_TRUE(guitest::xdotool({"keyup", "Return"}));
    ASSERT_TRUE(guitest::xdotool({"windowfocus", std::to_string(box)}));
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == box; }));
    EXPECT_EQ(findWindow(false), box);
    EXPECT_TRUE(guitest::xdotool({"key", "Return"}));
    ASSERT_TRUE(boxGone()) << "the first Return after the focus came back was swallowed";
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Space presses the focused button (the box's OK), as on every X desktop.
TEST_F(MivoHostBoxKeys, SpacePressesTheFocusedButton)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const xcb_window_t box = boxForARefusedDrop();
        ASSERT_NE(box, XCB_WINDOW_NONE);
        EXPECT_TRUE(guitest::xdotool({"key", "space"}));
        ASSERT_TRUE(boxGone()) << "Space did not press OK";
    }
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// The watched folder renamed while MivoHost watches it: a box says so at the next look, watching
// stops (Settings no longer greyed), and the folder where it went keeps no claim.
TEST_F(MivoHostPages, AWatchedFolderRenamedStopsWatchingWithABox)
{
    ASSERT_NO_FATAL_FAILURE(saveSettings(true, kWhenAddedAnalyzeAndProcess));
    fs::create_directories(watchedFolder);
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_NO_FATAL_FAILURE(setWatching(true));
    const std::string lockFile = watchedFolder + "/.mivohost-watch.lock";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(lockFile); })) << "watching did not claim the folder";
    const std::string movedTo = watchedFolder + ".moved";
    fs::rename(watchedFolder, movedTo);
    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; })) << "no box";
    const mivokit::CairoSurfacePtr boxShot =
        screenshotShowing([](cairo_surface_t* image) { return boxInkColumns(image) > 200; }, box);
    ASSERT_NE(boxShot, nullptr);
    keep(boxShot.get(), "MivoHost_watched_folder_gone");
    pixelprobe::PngOnFailure png(boxShot.get(), "_watched_folder_gone_box");
    EXPECT_GT(boxInkColumns(boxShot.get()), 200) << "the box shows no text";
    EXPECT_TRUE(closeBoxWithReturn()) << "the box did not close";
    const mivokit::CairoSurfacePtr shot = screenshotShowing(settingsEnabled);
    ASSERT_TRUE(shot != nullptr && settingsEnabled(shot.get())) << "still watching";
    EXPECT_FALSE(fs::exists(movedTo + "/.mivohost-watch.lock")) << "a claim left in the folder where it went";
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// The watched folder renamed while MivoHost processes a file from it: the file goes to Processed in
// the folder under its new name, the old path is not made again (nor anything in it), the output
// stays, and the box that stops watching comes at the next look. The box and the strip are kept as
// screenshots for a look.
TEST_F(MivoHostPages, AWatchedFolderRenamedDuringAJobKeepsItsSourceAndIsNotMadeAgain)
{
    ASSERT_NO_FATAL_FAILURE(saveSettings(true, kWhenAddedAnalyzeAndProcess));
    fs::create_directories(watchedFolder);
    const std::string programme = writeProgramme("Long.wav", 120.0, false, watchedFolder);
    const timeval settled[2] = {{std::time(nullptr) - 41, 0}, {std::time(nullptr) - 41, 0}};
    ASSERT_EQ(::utimes(programme.c_str(), settled), 0);
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_NO_FATAL_FAILURE(setWatching(true));
    // Busy: the shield lies over the editor while the job runs.
    ASSERT_TRUE(waitUntil([&] { return isViewable(shieldWindow); }, std::chrono::seconds(60))) << "no job started";
    const std::string movedTo = watchedFolder + ".moved";
    fs::rename(watchedFolder, movedTo);
    ASSERT_TRUE(isViewable(shieldWindow)) << "the job ended before the folder was renamed: nothing is tested";

    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; }, std::chrono::seconds(120)))
        << "no box";
    {
        const mivokit::CairoSurfacePtr boxShot =
            screenshotShowing([](cairo_surface_t* image) { return boxInkColumns(image) > 200; }, box);
        ASSERT_NE(boxShot, nullptr);
        keep(boxShot.get(), "MivoHost_watched_folder_renamed_during_job_box");
        pixelprobe::PngOnFailure png(boxShot.get(), "_renamed_during_job_box");
        EXPECT_GT(boxInkColumns(boxShot.get()), 200) << "the box shows no text";
    }
    // By the box the job has ended and its source has been moved.
    EXPECT_TRUE(fs::exists(movedTo + "/Processed/Long.wav")) << "the source did not go with its folder";
    EXPECT_FALSE(fs::exists(watchedFolder)) << "the watched folder was made again";
    EXPECT_FALSE(fs::exists(movedTo + "/Long.wav"));
    EXPECT_EQ(wavFiles(destinationFolder).size(), 1u);
    EXPECT_TRUE(closeBoxWithReturn()) << "the box did not close";
    const mivokit::CairoSurfacePtr shot =
        screenshotShowing([](cairo_surface_t* image) { return settingsEnabled(image) && fileInfoHasInk(image); });
    ASSERT_NE(shot, nullptr);
    keep(shot.get(), "MivoHost_watched_folder_renamed_during_job");
    pixelprobe::PngOnFailure png(shot.get(), "_renamed_during_job");
    EXPECT_TRUE(settingsEnabled(shot.get())) << "still watching";
    EXPECT_TRUE(fileInfoHasInk(shot.get())) << "the strip names the file";
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
    EXPECT_FALSE(fs::exists(watchedFolder)) << "the watched folder was made again at the close";
    EXPECT_FALSE(fs::exists(movedTo + "/.mivohost-watch.lock")) << "a claim left in the folder where it went";
}

// Two MivoHost on one home, as on two machines that share it (each with its own runtime folder, so
// that neither is the other's second instance): the first watches the folder; the second, told to
// watch it too, says so in a box and does not, and a file put in the folder is processed once.
TEST_F(MivoHostPages, ASecondMivoHostDoesNotWatchAFolderWatchedAlready)
{
    ASSERT_NO_FATAL_FAILURE(saveSettings(true, kWhenAddedAnalyzeAndProcess));
    fs::create_directories(watchedFolder);
    const auto startWithRuntimeFolder = [&](const std::string& runtime) {
        fs::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        programs.push_back(std::make_unique<guitest::ChildProcess>(
            "sh", std::vector<std::string>{"-c", "XDG_RUNTIME_DIR='" + runtime + "' exec '" + MIVOHOST + "'"}));
        ASSERT_TRUE(programs.back()->isRunning());
    };
    ASSERT_NO_FATAL_FAILURE(startWithRuntimeFolder(home / "run-first"));
    ASSERT_NO_FATAL_FAILURE(findWindows());
    ASSERT_NE(screenshotShowing(showsEditorBackground), nullptr);
    ASSERT_NO_FATAL_FAILURE(setWatching(true));
    const xcb_window_t firstWindow = mainWindow;

    ASSERT_NO_FATAL_FAILURE(startWithRuntimeFolder(home / "run-second"));
    xcb_window_t secondWindow = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (secondWindow = findWindow(true, firstWindow)) != XCB_WINDOW_NONE; },
                          guitest::kStartPatience))
        << "the second program did not start: it took the first for its own second instance";
    mainWindow = secondWindow;
    ASSERT_NE(screenshotShowing(showsEditorBackground), nullptr);
    ASSERT_TRUE(click(kStartWatchingX, kStartWatchingY));
    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; }, guitest::kStartPatience))
        << "no box";
    const mivokit::CairoSurfacePtr boxShot =
        screenshotShowing([](cairo_surface_t* image) { return cairo_image_surface_get_width(image) > 0; }, box);
    ASSERT_NE(boxShot, nullptr);
    keep(boxShot.get(), "MivoHost_folder_watched_elsewhere");
    pixelprobe::PngOnFailure png(boxShot.get(), "_watched_elsewhere_box");
    // The box's text over most of its width: the warning is long.
    EXPECT_GT(boxInkColumns(boxShot.get()), 200);
    EXPECT_TRUE(closeBoxWithReturn()) << "the box did not close";
    // The second stopped watching: its Settings is not greyed; the first still watches.
    const mivokit::CairoSurfacePtr second = screenshotShowing(settingsEnabled);
    ASSERT_TRUE(second != nullptr && settingsEnabled(second.get())) << "the second still watches";
    const mivokit::CairoSurfacePtr first = screenshotShowing(
        [](cairo_surface_t* image) { return !settingsEnabled(image); }, firstWindow);
    ASSERT_TRUE(first != nullptr && !settingsEnabled(first.get())) << "the first stopped watching";

    const std::string take = writeProgramme("Take.wav", 1.0, true, watchedFolder);
    const timeval settled[2] = {{std::time(nullptr) - 41, 0}, {std::time(nullptr) - 41, 0}};
    ASSERT_EQ(::utimes(take.c_str(), settled), 0);
    const std::string destination = defaultFolderPath("Destination");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(watchedFolder + "/Processed/Take.wav"); }, std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(wavFiles(destination).size(), 1u) << "processed once";
    EXPECT_EQ(wavFiles(watchedFolder + "/Processed").size(), 1u);

    EXPECT_EQ(closeWithButton(*programs.back()), 0);
    mainWindow = firstWindow;
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
    EXPECT_FALSE(fs::exists(watchedFolder + "/.mivohost-watch.lock")) << "nothing left in the user's folder";
}

} // namespace
