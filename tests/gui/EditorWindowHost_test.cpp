// The product editor in a real X window, from both plug-in libraries: editor_window_host opens
// libMv6n.so's editor in the child window of its top-level window at (0, 75), as MivoHost does, and
// aax_editor_window_host opens Mv6n.aaxplugin's editor there through an AAX view container. The
// tests look at each with screenshots, with the same probes, and use it with xdotool clicks, as a
// user would.

#include "DemoHost.h"
#include "GuiTools.h"
#include "KitTestSupport.h"
#include "PixelProbe.h"
#include "PluginBitmaps.h"
#include "XcbConnection.h"

#include "CBitmap.h"
#include "ReferenceCounted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>
#include <utility>

using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;

namespace {

constexpr int kTop = guidemo::DemoHost::kStripHeight; // the editor's row 0 in the main window
constexpr int kEditorWidth = 454;
constexpr int kEditorHeight = 375;

// Parameter indices of the effect, and the Target's range in LUFS.
constexpr int kTargetIndex = 0;
constexpr int kSixthIndex = 6; // 1 in "Default", 0 in "EBU R128 Normal"
constexpr float kTargetMinLufs = -32.0f;
constexpr float kTargetMaxLufs = -12.0f;

float normalisedTarget(float lufs)
{
    return (lufs - kTargetMinLufs) / (kTargetMaxLufs - kTargetMinLufs);
}

// The Target slider, at (335, 202) in the editor, 110 x 21 on bitmap 100: its value bar runs from
// x 336 over 108 pixels; probed at y 206, above the value text.
constexpr int kSliderLeft = 335;
constexpr int kSliderTop = 202;
constexpr int kSliderWidth = 110;
constexpr int kBarLeft = 336;
constexpr int kBarTravel = 108;
constexpr int kBarProbeY = 206;
constexpr Rgba kBarColour{30, 255, 176, 65};

// The preset menu, at (102, 202) in the editor, 110 x 21; its list holds the ten factory presets,
// "EBU R128 Normal" fourth.
constexpr int kMenuCentreX = 102 + 55;
constexpr int kMenuCentreY = 202 + 10;
constexpr int kFactoryPresetCount = 10;
constexpr int kEbuR128Normal = 3;

// The radar's circles in the editor: the radar's window lies at (5, 30), the centres at
// (66.75, 66.6) and (378.25, 66.6) in it; the target ring, 48.1 pixels out, in its own colour.
struct Circle {
    double x;
    double y;
};
constexpr Circle kCircles[] = {{5 + 66.75, 30 + 66.6}, {5 + 378.25, 30 + 66.6}};
constexpr double kTargetRingRadius = 48.1;
constexpr Rgba kTargetRingColour{75, 115, 130, 255};

// One host program and the library it opens.
struct HostProgram {
    const char* name;
    const char* path;
};

struct Windows {
    xcb_window_t main = 0;
    xcb_window_t editor = 0;
    xcb_window_t frame = 0;
};

class EditorWindowHost : public testing::TestWithParam<HostProgram> {
protected:
    void SetUp() override
    {
        mivoresources::registerPluginBitmaps();
        observer = mivokit::XcbConnection::open();
        ASSERT_NE(observer, nullptr) << "no X server: these tests run under run-under-xvfb.sh";
        host = std::make_unique<guitest::ChildProcess>(GetParam().path, std::vector<std::string>{});
        ASSERT_TRUE(host->isRunning());
        ASSERT_NO_FATAL_FAILURE(readReady());
    }

    void readReady()
    {
        const std::optional<std::string> line = host->readLine(guitest::kStartPatience);
        ASSERT_TRUE(line) << "the host did not get ready";
        ASSERT_EQ(std::sscanf(line->c_str(), "ready main=%u editor=%u frame=%u", &windows.main, &windows.editor,
                              &windows.frame),
                  3)
            << *line;
    }

    // The effect's value of a parameter (getParameter, normalised), read by the host between idles.
    float parameter(int index)
    {
        EXPECT_TRUE(host->writeLine("get " + std::to_string(index)));
        const std::string prefix = "param " + std::to_string(index) + " ";
        for (std::optional<std::string> line = host->readLine(); line; line = host->readLine()) {
            if (line->rfind(prefix, 0) == 0) {
                return std::strtof(line->c_str() + prefix.size(), nullptr);
            }
        }
        ADD_FAILURE() << "no value of parameter " << index;
        return -1.0f;
    }

    // Waits until parameter `index` is `expected`; its last value.
    float parameterBecomes(int index, float expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
        float value = parameter(index);
        while (std::fabs(value - expected) > 1e-4f && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            value = parameter(index);
        }
        return value;
    }

    // Screenshots of the main window until `shows` holds for one (the editor paints on its idles);
    // the last one.
    mivokit::CairoSurfacePtr screenshotShowing(const std::function<bool(cairo_surface_t*)>& shows)
    {
        const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
        for (;;) {
            mivokit::CairoSurfacePtr shot = guitest::screenshot(windows.main);
            if (shot == nullptr || shows(shot.get()) || std::chrono::steady_clock::now() >= deadline) {
                return shot;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    bool clickInEditor(int x, int y)
    {
        return guitest::xdotool({"mousemove", "--window", std::to_string(windows.main), std::to_string(x),
                                 std::to_string(kTop + y), "click", "1"});
    }

    std::vector<xcb_window_t> childrenOf(xcb_window_t window)
    {
        return guitest::childrenOf(observer->get(), window).value_or(std::vector<xcb_window_t>{});
    }

    bool isViewable(xcb_window_t window)
    {
        xcb_connection_t* c = observer->get();
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // Ends the host; its exit status, which AddressSanitizer makes non-zero on a leak.
    int quit()
    {
        host->writeLine("quit");
        return host->wait();
    }

    static Rgba bitmapPixel(std::int32_t id, int x, int y)
    {
        auto bitmap = mivokit::makeOwned<mivokit::CBitmap>(id);
        EXPECT_TRUE(bitmap->isLoaded()) << id;
        return pixelprobe::pixelAt(bitmap->getRepresentation(0).image, x, y);
    }

    // The Target slider's pixel at editor x on the probe row without its value bar, and with it.
    static Rgba sliderBack(int x)
    {
        return kittest::compositeOver(bitmapPixel(100, x - kSliderLeft, kBarProbeY - kSliderTop),
                                      bitmapPixel(500, x, kBarProbeY));
    }
    static Rgba sliderBar(int x) { return kittest::compositeOver(kBarColour, sliderBack(x)); }

    static bool barEndsAt(cairo_surface_t* shot, double value)
    {
        const int end = kBarLeft + static_cast<int>(std::lround(value * kBarTravel));
        return pixelprobe::near(pixelprobe::pixelAt(shot, end - 4, kTop + kBarProbeY), sliderBar(end - 4), 2) &&
               pixelprobe::near(pixelprobe::pixelAt(shot, end + 4, kTop + kBarProbeY), sliderBack(end + 4), 2);
    }

    // The best covered pixel of the target ring along a ray from a circle's centre, within 3 pixels
    // of the ring: the ring is smoothed, so a pixel shows its colour times the share it covers.
    // Answers that share, or 0 when no pixel there shows the ring's colour (within 4 per channel).
    static double ringCoverage(cairo_surface_t* shot, const Circle& circle, double degrees)
    {
        const Rgba& ring = kTargetRingColour;
        const double norm = ring.r * ring.r + ring.g * ring.g + ring.b * ring.b;
        const double radians = degrees * std::numbers::pi / 180.0;
        double best = 0.0;
        for (double radius = kTargetRingRadius - 3.0; radius <= kTargetRingRadius + 3.0; radius += 0.25) {
            const int x = static_cast<int>(std::floor(circle.x + std::sin(radians) * radius));
            const int y = kTop + static_cast<int>(std::floor(circle.y - std::cos(radians) * radius));
            const Rgba c = pixelprobe::pixelAt(shot, x, y);
            const double coverage = (c.r * ring.r + c.g * ring.g + c.b * ring.b) / norm;
            const Rgba fitted{static_cast<int>(std::lround(ring.r * coverage)),
                              static_cast<int>(std::lround(ring.g * coverage)),
                              static_cast<int>(std::lround(ring.b * coverage)), 255};
            if (coverage <= 1.02 && pixelprobe::near(c, fitted, 4)) {
                best = std::max(best, coverage);
            }
        }
        return best;
    }

    std::filesystem::path keep(cairo_surface_t* shot, const std::string& name)
    {
        const std::filesystem::path folder = std::filesystem::current_path() / "png";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / (name + "_" + GetParam().name + ".png");
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        return file;
    }

    std::unique_ptr<mivokit::XcbConnection> observer;
    std::unique_ptr<guitest::ChildProcess> host;
    Windows windows;
};

TEST_P(EditorWindowHost, TheScreenShowsTheBackgroundTheRadarsTargetRingsAndTheTargetAtItsDefault)
{
    ASSERT_FLOAT_EQ(parameter(kTargetIndex), normalisedTarget(-24.0f));
    const mivokit::CairoSurfacePtr shot =
        screenshotShowing([](cairo_surface_t* image) { return barEndsAt(image, normalisedTarget(-24.0f)); });
    ASSERT_NE(shot, nullptr);
    const PngOnFailure png(shot.get());
    keep(shot.get(), "EditorWindowHost_open");
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), kEditorWidth);
    ASSERT_EQ(cairo_image_surface_get_height(shot.get()), kTop + kEditorHeight);

    // The background (bitmap 500) where no view lies: between the radar and the settings panel,
    // and in the bottom corners.
    for (const auto& [x, y] : {std::pair{2, 185}, std::pair{451, 185}, std::pair{2, 372}, std::pair{451, 372}}) {
        EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x, kTop + y, bitmapPixel(500, x, y), 2)) << x << ", " << y;
    }
    // The target ring of each circle, on rays between the spokes.
    for (const Circle& circle : kCircles) {
        double best = 0.0;
        for (double degrees = 15.0; degrees < 360.0; degrees += 30.0) {
            best = std::max(best, ringCoverage(shot.get(), circle, degrees));
        }
        EXPECT_GE(best, 0.6) << "the target ring of the circle at x " << circle.x;
    }
    // The Target slider at -24 LUFS: its bar over 40 % of its travel.
    EXPECT_TRUE(barEndsAt(shot.get(), normalisedTarget(-24.0f)));
    EXPECT_EQ(quit(), 0);
}

TEST_P(EditorWindowHost, AClickAtThreeQuartersOfTheTargetSliderSetsMinus17Lufs)
{
    // x 335 + 82: the slider takes the pointer's pixel as its value, 82 / 110 of its width, within
    // a pixel of the three quarters a click can only come near.
    ASSERT_TRUE(clickInEditor(kSliderLeft + kSliderWidth * 3 / 4, kSliderTop + 10));
    EXPECT_NEAR(parameterBecomes(kTargetIndex, 82.0f / kSliderWidth), 0.75f, 1.0f / kSliderWidth);
    EXPECT_FLOAT_EQ(normalisedTarget(-17.0f), 0.75f);
    const mivokit::CairoSurfacePtr shot =
        screenshotShowing([](cairo_surface_t* image) { return barEndsAt(image, 0.75); });
    ASSERT_NE(shot, nullptr);
    const PngOnFailure png(shot.get());
    keep(shot.get(), "EditorWindowHost_target75");
    EXPECT_TRUE(barEndsAt(shot.get(), 0.75)) << "the longer bar";
    EXPECT_EQ(quit(), 0);
}

TEST_P(EditorWindowHost, ChoosingAPresetInTheMenusListLoadsIt)
{
    ASSERT_FLOAT_EQ(parameter(kSixthIndex), 1.0f);
    std::vector<xcb_window_t> before = childrenOf(observer->getRoot());
    std::sort(before.begin(), before.end());
    ASSERT_TRUE(clickInEditor(kMenuCentreX, kMenuCentreY));

    // The list: a new window on the screen.
    xcb_window_t list = XCB_WINDOW_NONE;
    const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
    while (list == XCB_WINDOW_NONE && std::chrono::steady_clock::now() < deadline) {
        for (const xcb_window_t window : childrenOf(observer->getRoot())) {
            if (!std::binary_search(before.begin(), before.end(), window) && isViewable(window)) {
                list = window;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(list, XCB_WINDOW_NONE) << "the click opened no list";
    xcb_connection_t* c = observer->get();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, list), nullptr);
    ASSERT_NE(geometry, nullptr);
    const int width = geometry->width;
    const int height = geometry->height;
    std::free(geometry);
    // Rows of equal height between a border of one pixel.
    const double rowHeight = (height - 2) / static_cast<double>(kFactoryPresetCount);
    ASSERT_TRUE(guitest::xdotool({"mousemove", "--window", std::to_string(list), std::to_string(width / 2),
                                  std::to_string(static_cast<int>(1 + (kEbuR128Normal + 0.5) * rowHeight)), "click",
                                  "1"}));

    EXPECT_NEAR(parameterBecomes(kTargetIndex, normalisedTarget(-23.0f)), normalisedTarget(-23.0f), 1e-4f);
    EXPECT_FLOAT_EQ(parameter(kSixthIndex), 0.0f);
    const mivokit::CairoSurfacePtr shot =
        screenshotShowing([](cairo_surface_t* image) { return barEndsAt(image, normalisedTarget(-23.0f)); });
    ASSERT_NE(shot, nullptr);
    const PngOnFailure png(shot.get());
    keep(shot.get(), "EditorWindowHost_preset");
    EXPECT_TRUE(barEndsAt(shot.get(), normalisedTarget(-23.0f))) << "the slider follows the preset's Target";
    EXPECT_EQ(quit(), 0);
}

TEST_P(EditorWindowHost, OpeningAndClosingTheEditorTwiceLeavesNoWindowBehind)
{
    const std::size_t rootChildren = childrenOf(observer->getRoot()).size();
    EXPECT_EQ(childrenOf(windows.editor), std::vector<xcb_window_t>{windows.frame});
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host->writeLine("reopen"));
        ASSERT_NO_FATAL_FAILURE(readReady());
        EXPECT_EQ(childrenOf(windows.editor), std::vector<xcb_window_t>{windows.frame}) << "round " << round;
        EXPECT_EQ(childrenOf(observer->getRoot()).size(), rootChildren) << "round " << round;
    }
    EXPECT_EQ(quit(), 0) << "the host ends cleanly, and AddressSanitizer finds no leak";
    const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
    while (childrenOf(observer->getRoot()).size() != rootChildren - 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(childrenOf(observer->getRoot()).size(), rootChildren - 1) << "the host's window went with it";
}

// The radar is a view of its own with its own picture: flagged visible under the rate overlay, it
// shows through the overlay. With the about box open the rate becomes unsupported; once the box
// closes, the overlay covers the editor and no radar shows through it. (The VST 2.4 host program
// can run its effect at another rate.)
class EditorWindowHostRates : public EditorWindowHost {};

TEST_P(EditorWindowHostRates, ARateRefusedWhileTheAboutBoxIsOpenLeavesTheRadarUnderTheOverlay)
{
    const auto ringShows = [](cairo_surface_t* image) {
        for (const Circle& circle : kCircles) {
            double best = 0.0;
            for (double degrees = 15.0; degrees < 360.0; degrees += 30.0) {
                best = std::max(best, ringCoverage(image, circle, degrees));
            }
            if (best < 0.6) {
                return false;
            }
        }
        return true;
    };
    mivokit::CairoSurfacePtr shot = screenshotShowing(ringShows);
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(ringShows(shot.get())) << "the radar before";

    // The about button, at (330, 349) in the editor, 112 x 16.
    ASSERT_TRUE(clickInEditor(330 + 56, 349 + 8));
    shot = screenshotShowing([&](cairo_surface_t* image) { return !ringShows(image); });
    ASSERT_NE(shot, nullptr);
    ASSERT_FALSE(ringShows(shot.get())) << "the about box hides the radar";
    ASSERT_TRUE(host->writeLine("rate 22050"));
    const std::optional<std::string> ack = host->readLine(guitest::kPatience);
    ASSERT_TRUE(ack && *ack == "rate 22050") << ack.value_or("(nothing)");
    ASSERT_TRUE(clickInEditor(200, 150)) << "closes the about box";

    // The overlay's grey over the editor's background, where no view lies and on the radar's
    // circles alike, for a while: the radar would show within a few idles.
    const auto overlaid = [](cairo_surface_t* image) {
        for (const auto& [x, y] : {std::pair{2, 185}, std::pair{451, 372}, std::pair{72, 97}, std::pair{383, 97},
                                   std::pair{72, 49}, std::pair{383, 145}}) {
            const Rgba expected = kittest::compositeOver(mivokit::CColor(150, 150, 150, 220), bitmapPixel(500, x, y));
            if (!pixelprobe::near(pixelprobe::pixelAt(image, x, kTop + y), expected, 3)) {
                return false;
            }
        }
        return true;
    };
    shot = screenshotShowing(overlaid);
    ASSERT_NE(shot, nullptr);
    {
        const PngOnFailure png(shot.get());
        EXPECT_TRUE(overlaid(shot.get())) << "the overlay after the box";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shot = guitest::screenshot(windows.main);
    ASSERT_NE(shot, nullptr);
    const PngOnFailure png(shot.get());
    keep(shot.get(), "EditorWindowHost_rate_after_about");
    EXPECT_TRUE(overlaid(shot.get())) << "still only the overlay";
    EXPECT_FALSE(ringShows(shot.get())) << "no radar over it";
    EXPECT_EQ(quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorWindowHostRates, testing::Values(HostProgram{"Vst2", EDITOR_WINDOW_HOST}),
                         [](const testing::TestParamInfo<HostProgram>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Hosts, EditorWindowHost,
                         testing::Values(HostProgram{"Vst2", EDITOR_WINDOW_HOST},
                                         HostProgram{"Aax", AAX_EDITOR_WINDOW_HOST}),
                         [](const testing::TestParamInfo<HostProgram>& info) { return std::string(info.param.name); });

} // namespace
