#pragma once

// The whole MivoHost program under Xvfb as its tests start and drive it: a temporary home with its
// settings, the program started as a child process, its windows found, clicked and photographed,
// files dropped on the plug-in editor and sound files written for it, and the close button.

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


namespace mivohosttest {

using pixelprobe::Rgba;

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

inline Rgba bitmapPixel(std::int32_t id, int x, int y)
{
    auto bitmap = mivokit::makeOwned<mivokit::CBitmap>(id);
    EXPECT_TRUE(bitmap->isLoaded()) << id;
    return pixelprobe::pixelAt(bitmap->getRepresentation(0).image, x, y);
}

inline void keep(cairo_surface_t* shot, const std::string& name)
{
    if (std::getenv("MIVO_KEEP_PNG") == nullptr) {
        return;
    }
    const fs::path folder = fs::current_path() / "png";
    fs::create_directories(folder);
    cairo_surface_write_to_png(shot, (folder / (name + ".png")).c_str());
}

// The editor's background shows at every probe.
inline bool showsEditorBackground(cairo_surface_t* shot)
{
    return std::all_of(std::begin(kEditorBackgroundProbes), std::end(kEditorBackgroundProbes), [&](const auto& probe) {
        return pixelprobe::pixelNear(shot, probe.first, kTop + probe.second, bitmapPixel(500, probe.first, probe.second), 2);
    });
}

// Some pixel of the rectangle is at least `level` bright in every channel (text or a grid line
// over a dark ground).
inline bool hasInk(cairo_surface_t* shot, int left, int top, int right, int bottom, int level)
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

inline bool fileInfoHasInk(cairo_surface_t* shot)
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
inline int wedgePixels(cairo_surface_t* shot, const std::pair<double, double>& centre)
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
inline bool analyzeAndProcessEnabled(cairo_surface_t* shot)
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
    // message box (it holds none); not `except` (another program's window of the same kind).
    xcb_window_t findWindow(bool main, xcb_window_t except = XCB_WINDOW_NONE)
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
            if (klass.find("MivoHost") == std::string::npos || window == except || !isViewable(window)) {
                continue;
            }
            if (childrenOf(window).empty() != main) {
                return window;
            }
        }
        return XCB_WINDOW_NONE;
    }

    // How many columns of the upper half of a box's screenshot hold text: dark ink on its light
    // ground.
    static int boxInkColumns(cairo_surface_t* shot)
    {
        int inkColumns = 0;
        for (int x = 0; x < cairo_image_surface_get_width(shot); ++x) {
            for (int y = 0; y < cairo_image_surface_get_height(shot) / 2; ++y) {
                const Rgba c = pixelprobe::pixelAt(shot, x, y);
                if (c.r < 90 && c.g < 90 && c.b < 90) {
                    ++inkColumns;
                    break;
                }
            }
        }
        return inkColumns;
    }

    // Presses Return until the open box goes (it takes the keyboard focus once shown, and Return
    // answers its OK button); false when it does not.
    bool closeBoxWithReturn()
    {
        return waitUntil([&] {
            guitest::xdotool({"key", "Return"});
            return waitUntil([&] { return findWindow(false) == XCB_WINDOW_NONE; }, std::chrono::milliseconds(500));
        });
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

    // Drops `path` onto the plug-in editor's area as dropOnPlugIn does; every line the drag source
    // printed: the action each answer of the program named ("status ...", "finished ...", see
    // xdnd_drop --actions), then the verdict.
    std::string dropOnPlugInTellingActions(const std::string& path)
    {
        guitest::ChildProcess source(XDND_DROP,
                                     {"--actions", std::to_string(editorWindow), "200", "250", "file://" + path});
        const std::string said = source.readToEnd();
        source.wait();
        return said;
    }

    // A stereo 24-bit WAV of seeded pink noise in `folder` (else the folder files are dropped from),
    // at -30 LUFS when `measured` (else about as loud).
    std::string writeProgramme(const std::string& name, double seconds, bool measured = true,
                               const std::string& folder = {})
    {
        const std::string into = folder.empty() ? sourceFolder : folder;
        bktest::Programme noise(kRate, 2);
        noise.pinkNoise(seconds, -30.0, 7u);
        bktest::Channels samples = noise.channels();
        if (measured) {
            bktest::scaleToLoudness(samples, kRate, -30.0);
        }
        fs::create_directories(into);
        const std::string path = into + "/" + name;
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

} // namespace mivohosttest
