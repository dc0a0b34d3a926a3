// The whole MivoHost program under Xvfb with libMv6n.so and BKLoudnessProc beside it, its settings
// and folders in a temporary home, used as a person uses it: xdotool clicks and keys, a file
// dragged in from another program (xdnd_drop), the window manager's close button
// (wm_delete_window). The screenshots are checked here (and kept under png/ with MIVO_KEEP_PNG=1);
// the corrected file is read back by libebur128.

#include "Ebur128Reference.h"
#include "GuiTools.h"
#include "HostBitmaps.h"
#include "HostHome.h"
#include "HostOptionValues.h"
#include "HostSettings.h"
#include "PixelProbe.h"
#include "PluginBitmaps.h"
#include "SoundFiles.h"
#include "TestSignals.h"
#include "XcbConnection.h"

#include "CBitmap.h"
#include "ReferenceCounted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using pixelprobe::Rgba;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The plug-in editor (454 x 375) lies at (0, 75) under the strip.
constexpr int kTop = 75;
constexpr int kEditorWidth = 454;
constexpr int kEditorHeight = 375;
// Places in the strip: the middle of the Settings (and Back) button, of Analyze & Process, and the
// file-information field.
constexpr int kSettingsX = 390;
constexpr int kSettingsY = 20;
constexpr int kAnalyzeAndProcessX = 349;
constexpr int kAnalyzeAndProcessY = 50;
constexpr int kFileInfoLeft = 10;
constexpr int kFileInfoTop = 10;
constexpr int kFileInfoRight = 215;
constexpr int kFileInfoBottom = 31;
constexpr Rgba kFileInfoBackground{40, 40, 40, 255};
// The plug-in editor's background (bitmap 500) where no view lies, in editor coordinates.
constexpr std::pair<int, int> kEditorBackgroundProbes[] = {{2, 185}, {451, 185}, {2, 372}, {451, 372}};
// A grid spoke of the left radar circle: straight up from its centre (5 + 66.75, 30 + 66.6), inside
// the target ring; the grid is drawn over the black disc in grey.
constexpr int kGridX = 71;
constexpr int kGridYFrom = 60;
constexpr int kGridYTo = 90;
// The target the plug-in corrects to with its defaults (a first run stores no state).
constexpr double kDefaultTargetLufs = -24.0;
constexpr int kRate = 48000;

Rgba bitmapPixel(std::int32_t id, int x, int y)
{
    auto bitmap = mivokit::makeOwned<mivokit::CBitmap>(id);
    EXPECT_TRUE(bitmap->isLoaded()) << id;
    return pixelprobe::pixelAt(bitmap->getRepresentation(0).image, x, y);
}

void keep(cairo_surface_t* shot, const std::string& name)
{
    if (std::getenv("MIVO_KEEP_PNG") == nullptr) {
        return;
    }
    const fs::path folder = fs::current_path() / "png";
    fs::create_directories(folder);
    cairo_surface_write_to_png(shot, (folder / (name + ".png")).c_str());
}

// The editor's background shows at every probe.
bool showsEditorBackground(cairo_surface_t* shot)
{
    return std::all_of(std::begin(kEditorBackgroundProbes), std::end(kEditorBackgroundProbes), [&](const auto& probe) {
        return pixelprobe::pixelNear(shot, probe.first, kTop + probe.second, bitmapPixel(500, probe.first, probe.second), 2);
    });
}

// Some pixel of the rectangle is at least `level` bright in every channel (text or a grid line
// over a dark ground).
bool hasInk(cairo_surface_t* shot, int left, int top, int right, int bottom, int level)
{
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgba c = pixelprobe::pixelAt(shot, x, y);
            if (c.r >= level && c.g >= level && c.b >= level) {
                return true;
            }
        }
    }
    return false;
}

bool fileInfoHasInk(cairo_surface_t* shot)
{
    return hasInk(shot, kFileInfoLeft + 1, kFileInfoTop + 1, kFileInfoRight - 1, kFileInfoBottom - 1, 150);
}

// The radar's circles in the main window: the radar lies at (5, 30) in the editor, the circle
// centres at (66.75, 66.6) and (378.25, 66.6) in it, the outer ring 60 pixels out.
constexpr std::pair<double, double> kRadarCentres[] = {{5 + 66.75, kTop + 30 + 66.6}, {5 + 378.25, kTop + 30 + 66.6}};
constexpr double kRadarOuterRadius = 60.1;
// The wedge colours from the inner circle outwards; a wedge shows one of them darkened by its age.
constexpr Rgba kWedgeBands[] = {{32, 168, 168, 255}, {0, 182, 96, 255}, {74, 237, 90, 255}, {249, 198, 0, 255}};

// How many pixels of a radar circle show a wedge: a band colour at some brightness (a quarter up
// to full), not the grey of the grid.
int wedgePixels(cairo_surface_t* shot, const std::pair<double, double>& centre)
{
    int count = 0;
    const int reach = static_cast<int>(kRadarOuterRadius);
    for (int y = static_cast<int>(centre.second) - reach; y <= static_cast<int>(centre.second) + reach; ++y) {
        for (int x = static_cast<int>(centre.first) - reach; x <= static_cast<int>(centre.first) + reach; ++x) {
            const Rgba c = pixelprobe::pixelAt(shot, x, y);
            for (const Rgba& band : kWedgeBands) {
                const int brightest = std::max({band.r, band.g, band.b});
                const double factor = static_cast<double>(std::max({c.r, c.g, c.b})) / brightest;
                const Rgba dimmed{static_cast<int>(std::lround(band.r * factor)),
                                  static_cast<int>(std::lround(band.g * factor)),
                                  static_cast<int>(std::lround(band.b * factor)), 255};
                if (factor >= 0.25 && factor <= 1.01 && pixelprobe::near(c, dimmed, 6)) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

// The pixel of the Analyze & Process button 3 pixels in from its top-left corner, as bitmap 207
// draws it when the button is enabled (no grey overlay).
bool analyzeAndProcessEnabled(cairo_surface_t* shot)
{
    return pixelprobe::pixelNear(shot, 274 + 3, 40 + 3, bitmapPixel(207, 3, 3), 2);
}

class MivoHostProgram : public HostHome
{
protected:
    void SetUp() override
    {
        mivoresources::registerPluginBitmaps();
        mivoresources::registerHostBitmaps();
        observer = mivokit::XcbConnection::open();
        ASSERT_NE(observer, nullptr) << "no X server: these tests run under run-under-xvfb.sh";
        // A file dropped or chosen starts nothing by itself: the user starts the job.
        HostSettings settings;
        settings.whenAddedAction = kWhenAddedShowOnly;
        ASSERT_TRUE(settings.saveSettings());
    }

    void TearDown() override
    {
        for (auto& program : programs) {
            program->wait(std::chrono::milliseconds(1));  // still running: killed
        }
    }

    // Starts MivoHost; its process.
    guitest::ChildProcess& start()
    {
        programs.push_back(std::make_unique<guitest::ChildProcess>(MIVOHOST, std::vector<std::string>{}));
        EXPECT_TRUE(programs.back()->isRunning());
        return *programs.back();
    }

    // Waits for the started program's main window and takes its windows' ids.
    void findWindows()
    {
        ASSERT_TRUE(waitUntil([&] {
            mainWindow = findWindow(true);
            return mainWindow != XCB_WINDOW_NONE;
        }, guitest::kStartPatience)) << "no main window";
        const std::vector<xcb_window_t> children = childrenOf(mainWindow);
        ASSERT_EQ(children.size(), 3u) << "the content's frame, the editor's window and the shield";
        editorWindow = children[1];
        shieldWindow = children[2];
    }

    // Starts MivoHost and waits until its main window shows the plug-in editor.
    void startAndShow()
    {
        start();
        ASSERT_NO_FATAL_FAILURE(findWindows());
        const mivokit::CairoSurfacePtr shot = screenshotShowing(showsEditorBackground);
        ASSERT_NE(shot, nullptr);
        ASSERT_TRUE(showsEditorBackground(shot.get()));
    }

    static bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = guitest::kPatience)
    {
        const auto deadline = Clock::now() + patience;
        while (!done()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::vector<xcb_window_t> childrenOf(xcb_window_t window)
    {
        return guitest::childrenOf(observer->get(), window).value_or(std::vector<xcb_window_t>{});
    }

    bool isViewable(xcb_window_t window)
    {
        xcb_connection_t* c = observer->get();
        mivokit::XcbReplyPtr<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        return reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // A viewable top-level window of class "MivoHost": the main window (it holds child windows) or a
    // message box (it holds none).
    xcb_window_t findWindow(bool main)
    {
        xcb_connection_t* c = observer->get();
        for (xcb_window_t window : childrenOf(observer->getRoot())) {
            mivokit::XcbReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
            if (reply == nullptr) {
                continue;
            }
            const std::string klass(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                    static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
            if (klass.find("MivoHost") == std::string::npos || !isViewable(window)) {
                continue;
            }
            if (childrenOf(window).empty() != main) {
                return window;
            }
        }
        return XCB_WINDOW_NONE;
    }

    // Screenshots of `window` until `shows` holds for one; the last one.
    mivokit::CairoSurfacePtr screenshotShowing(const std::function<bool(cairo_surface_t*)>& shows,
                                               xcb_window_t window = XCB_WINDOW_NONE)
    {
        window = window == XCB_WINDOW_NONE ? mainWindow : window;
        const auto deadline = Clock::now() + guitest::kPatience;
        for (;;) {
            mivokit::CairoSurfacePtr shot = guitest::screenshot(window);
            if (shot == nullptr || shows(shot.get()) || Clock::now() >= deadline) {
                return shot;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    bool click(int x, int y)
    {
        return guitest::xdotool({"mousemove", "--window", std::to_string(mainWindow), std::to_string(x),
                                 std::to_string(y), "click", "1"});
    }

    // Drops `path` onto the plug-in editor's area; the drag source's verdict.
    std::string dropOnPlugIn(const std::string& path)
    {
        guitest::ChildProcess source(XDND_DROP, {std::to_string(editorWindow), "200", "250", "file://" + path});
        const std::string verdict = source.readLine().value_or("no answer");
        source.wait();
        return verdict;
    }

    // A stereo 24-bit WAV of seeded pink noise in the source folder, at -30 LUFS when `measured`
    // (else about as loud).
    std::string writeProgramme(const std::string& name, double seconds, bool measured = true)
    {
        bktest::Programme noise(kRate, 2);
        noise.pinkNoise(seconds, -30.0, 7u);
        bktest::Channels samples = noise.channels();
        if (measured) {
            bktest::scaleToLoudness(samples, kRate, -30.0);
        }
        fs::create_directories(sourceFolder);
        const std::string path = sourceFolder + "/" + name;
        writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, kRate, static_cast<std::int64_t>(samples[0].size()),
                       [&samples](std::int64_t frame, int channel) {
                           return samples[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)];
                       });
        return path;
    }

    // The WAV files in a folder (names starting with a dot are files being written).
    static std::vector<fs::path> wavFiles(const std::string& folder)
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.front() != '.' && entry.path().extension() == ".wav") {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    // Closes the program as the window manager's close button does; its exit status.
    int closeWithButton(guitest::ChildProcess& program)
    {
        EXPECT_EQ(guitest::runProgram({WM_DELETE_WINDOW_PROGRAM, std::to_string(mainWindow)}), 0);
        return program.wait(std::chrono::seconds(30));
    }

    std::unique_ptr<mivokit::XcbConnection> observer;
    std::vector<std::unique_ptr<guitest::ChildProcess>> programs;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
    xcb_window_t editorWindow = XCB_WINDOW_NONE;
    xcb_window_t shieldWindow = XCB_WINDOW_NONE;
    const std::string sourceFolder = home / "audio";
    const std::string destinationFolder = defaultFolderPath("Destination");
};

// A first run from the start to the close: the window as it opens, the settings page and back, a
// file dropped on the plug-in editor, Analyze & Process, and the close that stores the plug-in's
// state.
TEST_F(MivoHostProgram, RunsAJobFromADropToTheCorrectedFileAndStoresTheStateAtClose)
{
    guitest::ChildProcess& program = start();
    ASSERT_NO_FATAL_FAILURE(findWindows());

    // 1. The strip over the plug-in editor, which starts at y 75. The radar paints at the editor's
    // first refreshes, which on a busy machine come a while after the background shows.
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing([](cairo_surface_t* image) {
            return showsEditorBackground(image) &&
                   hasInk(image, kGridX - 1, kTop + kGridYFrom, kGridX + 2, kTop + kGridYTo, 60);
        });
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_open");
        keep(shot.get(), "MivoHost_open");
        EXPECT_EQ(cairo_image_surface_get_width(shot.get()), kEditorWidth);
        EXPECT_EQ(cairo_image_surface_get_height(shot.get()), kTop + kEditorHeight);
        EXPECT_TRUE(showsEditorBackground(shot.get()));
        EXPECT_TRUE(hasInk(shot.get(), kGridX - 1, kTop + kGridYFrom, kGridX + 2, kTop + kGridYTo, 60))
            << "the radar's grid";
        // The strip: the empty file-information field, and Settings with its label.
        EXPECT_EQ(pixelprobe::pixelAt(shot.get(), kFileInfoLeft + 2, kFileInfoTop + 2), kFileInfoBackground);
        EXPECT_TRUE(hasInk(shot.get(), 335, 10, 445, 31, 180)) << "the Settings label";
        EXPECT_FALSE(analyzeAndProcessEnabled(shot.get()));
    }

    // 2. Settings shows the settings page and hides the editor; Back brings both back.
    ASSERT_TRUE(click(kSettingsX, kSettingsY));
    EXPECT_TRUE(waitUntil([&] { return !isViewable(editorWindow); }));
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing([](cairo_surface_t* image) {
            return hasInk(image, 30, 145, 150, 166, 180);  // "Destination Folder:"
        });
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_settings");
        keep(shot.get(), "MivoHost_settings");
        EXPECT_TRUE(hasInk(shot.get(), 30, 145, 150, 166, 180));
        EXPECT_FALSE(showsEditorBackground(shot.get()));
    }
    ASSERT_TRUE(click(kSettingsX, kSettingsY));  // Back lies where Settings lies
    EXPECT_TRUE(waitUntil([&] { return isViewable(editorWindow); }));
    EXPECT_NE(screenshotShowing(showsEditorBackground), nullptr);

    // 3. A stereo WAV dropped on the plug-in editor: its name in the file information, Analyze &
    // Process enabled.
    const std::string source = writeProgramme("Programme.wav", 12.0);
    EXPECT_EQ(dropOnPlugIn(source), "accepted");
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing(
            [](cairo_surface_t* image) { return fileInfoHasInk(image) && analyzeAndProcessEnabled(image); });
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_dropped");
        keep(shot.get(), "MivoHost_dropped");
        EXPECT_TRUE(fileInfoHasInk(shot.get()));
        EXPECT_TRUE(analyzeAndProcessEnabled(shot.get()));
    }

    // 4. Analyze & Process: the corrected file in the destination folder, on the target.
    ASSERT_TRUE(click(kAnalyzeAndProcessX, kAnalyzeAndProcessY));
    std::vector<fs::path> outputs;
    ASSERT_TRUE(waitUntil([&] { return !(outputs = wavFiles(destinationFolder)).empty(); }, std::chrono::seconds(60)))
        << "no output in " << destinationFolder;
    ASSERT_EQ(outputs.size(), 1u);
    const SoundFileContent corrected = readSoundFile(outputs.front());
    ASSERT_EQ(corrected.info.channels, 2);
    EXPECT_EQ(corrected.info.frames, 12 * kRate);
    bktest::Channels channels(2);
    for (sf_count_t frame = 0; frame < corrected.info.frames; ++frame) {
        for (int c = 0; c < 2; ++c) {
            channels[static_cast<std::size_t>(c)].push_back(corrected.samples[static_cast<std::size_t>(frame * 2 + c)]);
        }
    }
    EXPECT_NEAR(bktest::readWithEbur128(channels, kRate).integratedLufs, kDefaultTargetLufs, 0.1);
    // The job has ended once the editor takes the mouse again.
    EXPECT_TRUE(waitUntil([&] { return !isViewable(shieldWindow); }));

    // 4b. The radar after the pass: wedges of the programme in both circles, and the readouts of
    // both columns between them.
    {
        const auto showsThePass = [](cairo_surface_t* image) {
            return wedgePixels(image, kRadarCentres[0]) > 300 && wedgePixels(image, kRadarCentres[1]) > 300 &&
                   hasInk(image, 5 + 129, kTop + 30 + 10, 5 + 180, kTop + 30 + 125, 200) &&
                   hasInk(image, 5 + 261, kTop + 30 + 10, 5 + 310, kTop + 30 + 125, 200);
        };
        const mivokit::CairoSurfacePtr shot = screenshotShowing(showsThePass);
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_radar_after_pass");
        keep(shot.get(), "MivoHost_radar_after_pass");
        EXPECT_GT(wedgePixels(shot.get(), kRadarCentres[0]), 300) << "the source circle";
        EXPECT_GT(wedgePixels(shot.get(), kRadarCentres[1]), 300) << "the processed circle";
        EXPECT_TRUE(hasInk(shot.get(), 5 + 129, kTop + 30 + 10, 5 + 180, kTop + 30 + 125, 200)) << "source readouts";
        EXPECT_TRUE(hasInk(shot.get(), 5 + 261, kTop + 30 + 10, 5 + 310, kTop + 30 + 125, 200)) << "processed readouts";
        EXPECT_TRUE(showsEditorBackground(shot.get()));
    }

    // 5. The close button: status 0, the plug-in's state in the settings file.
    EXPECT_EQ(closeWithButton(program), 0);
    HostSettings stored;
    ASSERT_TRUE(stored.loadSettings());
    EXPECT_FALSE(stored.plugState.empty());
}

// A dropped file that brings a message box: the dragging program has its answer at once, not when
// the box closes (it gives its drag up after 10 s); the strip then names the refused file.
TEST_F(MivoHostProgram, ADropThatBringsABoxIsAnsweredWhileTheBoxIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    fs::create_directories(sourceFolder);
    const std::string notSound = sourceFolder + "/Notes.wav";
    std::ofstream(notSound) << "These are notes, not sound.\n";
    EXPECT_EQ(dropOnPlugIn(notSound), "accepted");
    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; })) << "no box";
    EXPECT_TRUE(waitUntil([&] {
        guitest::xdotool({"key", "Return"});
        return waitUntil([&] { return findWindow(false) == XCB_WINDOW_NONE; }, std::chrono::milliseconds(500));
    })) << "the box did not close";
    const mivokit::CairoSurfacePtr shot = screenshotShowing(fileInfoHasInk);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(fileInfoHasInk(shot.get())) << "the refused file's name";
    EXPECT_FALSE(analyzeAndProcessEnabled(shot.get()));
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Escape with the pointer over the plug-in editor reaches the main window and aborts the job: no
// output is placed.
TEST_F(MivoHostProgram, EscapeOverThePlugInEditorAbortsARunningJob)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    const std::string source = writeProgramme("Long.wav", 120.0, false);
    ASSERT_EQ(dropOnPlugIn(source), "accepted");
    const mivokit::CairoSurfacePtr dropped = screenshotShowing(analyzeAndProcessEnabled);
    ASSERT_TRUE(dropped != nullptr && analyzeAndProcessEnabled(dropped.get()));
    ASSERT_TRUE(click(kAnalyzeAndProcessX, kAnalyzeAndProcessY));
    // Busy: the shield lies over the editor.
    ASSERT_TRUE(waitUntil([&] { return isViewable(shieldWindow); }));
    ASSERT_TRUE(guitest::xdotool({"mousemove", "--window", std::to_string(mainWindow), "200",
                                  std::to_string(kTop + 250), "key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !isViewable(shieldWindow); }, std::chrono::seconds(30)))
        << "the job did not end";
    EXPECT_TRUE(wavFiles(destinationFolder).empty());
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// A second start while MivoHost runs shows "Another instance ..." and ends with a failure status; the
// first keeps running.
TEST_F(MivoHostProgram, SecondStartShowsTheAnotherInstanceBoxAndFails)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    guitest::ChildProcess& second = start();
    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; }, guitest::kStartPatience))
        << "no box";
    const mivokit::CairoSurfacePtr shot =
        screenshotShowing([](cairo_surface_t* image) { return cairo_image_surface_get_width(image) > 0; }, box);
    ASSERT_NE(shot, nullptr);
    pixelprobe::PngOnFailure png(shot.get(), "_box");
    keep(shot.get(), "MivoHost_another_instance");
    // The box's text: dark ink on a light ground, over most of its width.
    int inkColumns = 0;
    for (int x = 0; x < cairo_image_surface_get_width(shot.get()); ++x) {
        for (int y = 0; y < cairo_image_surface_get_height(shot.get()) / 2; ++y) {
            const Rgba c = pixelprobe::pixelAt(shot.get(), x, y);
            if (c.r < 90 && c.g < 90 && c.b < 90) {
                ++inkColumns;
                break;
            }
        }
    }
    EXPECT_GT(inkColumns, 100);
    // The box takes the keyboard focus once shown; Return answers its OK button.
    EXPECT_TRUE(waitUntil([&] {
        guitest::xdotool({"key", "Return"});
        return waitUntil([&] { return findWindow(false) == XCB_WINDOW_NONE; }, std::chrono::milliseconds(500));
    })) << "the box did not close";
    EXPECT_EQ(second.wait(), 255);
    EXPECT_TRUE(isViewable(mainWindow));
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Without a display: an error on standard error, status 255, and nothing written (the settings
// folder as the fixture left it: the settings file alone, unchanged, and no lock file).
TEST_F(MivoHostProgram, WithoutADisplayItSaysSoAndWritesNothing)
{
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
            names.push_back(entry.path().string() + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display != nullptr ? display : "";
    ::setenv("DISPLAY", ":65000", 1);
    guitest::ChildProcess program("sh", {"-c", std::string("exec '") + MIVOHOST + "' 2>&1"});
    ::setenv("DISPLAY", kept.c_str(), 1);
    const std::string said = program.readToEnd();
    EXPECT_EQ(program.wait(), 255);
    EXPECT_NE(said.find("X display"), std::string::npos) << said;
    EXPECT_EQ(listing(), before);
}

} // namespace
