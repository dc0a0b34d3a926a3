// The two-connection demo as a program: a host's top-level window on one X connection and a kit
// frame with controls inside its child window at (0, 75) on a second one, driven from outside with
// xdotool and looked at with screenshots, as a user and a plug-in host would.

#include "DemoEditor.h"
#include "DemoHost.h"
#include "GuiTools.h"
#include "PixelProbe.h"
#include "TwoConnectionFixture.h"
#include "XcbConnection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

using guidemo::DemoEditor;
using guidemo::DemoHost;
using pixelprobe::PngOnFailure;

namespace {

struct Windows {
    xcb_window_t main = 0;
    xcb_window_t editor = 0;
    xcb_window_t frame = 0;
};

std::optional<Windows> parseReady(const std::string& line)
{
    Windows windows;
    if (std::sscanf(line.c_str(), "ready main=%u editor=%u frame=%u", &windows.main, &windows.editor,
                    &windows.frame) != 3) {
        return std::nullopt;
    }
    return windows;
}

class DemoProgram : public testing::Test {
protected:
    void SetUp() override
    {
        observer = mivokit::XcbConnection::open();
        ASSERT_NE(observer, nullptr) << "no X server: these tests run under run-under-xvfb.sh";
        demo = std::make_unique<guitest::ChildProcess>(TWO_CONNECTION_DEMO, std::vector<std::string>{});
        ASSERT_TRUE(demo->isRunning());
        ASSERT_NO_FATAL_FAILURE(readReady());
    }

    void readReady()
    {
        const std::optional<std::string> line = demo->readLine(guitest::kStartPatience);
        ASSERT_TRUE(line) << "the demo did not get ready";
        const std::optional<Windows> parsed = parseReady(*line);
        ASSERT_TRUE(parsed) << *line;
        windows = *parsed;
    }

    // Ends the demo; its exit status, which AddressSanitizer makes non-zero on a leak.
    int quit()
    {
        demo->writeLine("quit");
        return demo->wait();
    }

    std::vector<xcb_window_t> childrenOf(xcb_window_t window)
    {
        return guitest::childrenOf(observer->get(), window).value_or(std::vector<xcb_window_t>{});
    }

    std::unique_ptr<mivokit::XcbConnection> observer;
    std::unique_ptr<guitest::ChildProcess> demo;
    Windows windows;
};

TEST_F(DemoProgram, TheScreenshotShowsTheEditorsPixelsFromY75)
{
    const mivokit::CairoSurfacePtr shot = guitest::screenshot(windows.main);
    ASSERT_NE(shot, nullptr);
    const PngOnFailure keep(shot.get());
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), DemoEditor::kWidth);
    ASSERT_EQ(cairo_image_surface_get_height(shot.get()), DemoEditor::kHeight + DemoHost::kStripHeight);

    const pixelprobe::Rgba strip = guitest::rgbaOf(DemoHost::kStripColour);
    const pixelprobe::Rgba background = guitest::rgba(DemoEditor::kBackground);
    // The border between the host's strip and the editor, across the whole width.
    for (const int x : {0, 300, DemoEditor::kWidth - 1}) {
        EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x, DemoHost::kStripHeight - 1, strip, 0));
        EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x, DemoHost::kStripHeight, background, 0));
        EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x, DemoHost::kStripHeight + DemoEditor::kHeight - 1, background, 0));
    }
    // The slider at 0.25: its value bar over the first quarter of its travel, its back colour after.
    const int sliderY = DemoHost::kStripHeight + 20;
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), 15, sliderY, guitest::rgba(DemoEditor::kSliderValue), 0));
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), 55, sliderY, guitest::rgba(DemoEditor::kSliderValue), 0));
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), 65, sliderY, guitest::rgba(DemoEditor::kSliderBack), 0));
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), 205, sliderY, guitest::rgba(DemoEditor::kSliderBack), 0));
    // The label's text leaves ink on its background.
    const pixelprobe::PixelRect label{180, DemoHost::kStripHeight + 45, 350, DemoHost::kStripHeight + 66};
    EXPECT_FALSE(pixelprobe::inkBox(shot.get(), label, background, 40).empty());
    EXPECT_EQ(quit(), 0);
}

TEST_F(DemoProgram, AClickOnTheOnOffButtonTurnsItOn)
{
    const auto& button = DemoEditor::kOnOffRect;
    ASSERT_TRUE(guitest::xdotool({"mousemove", "--window", std::to_string(windows.main),
                                  std::to_string(static_cast<int>(button.left + button.getWidth() / 2)),
                                  std::to_string(DemoHost::kStripHeight + static_cast<int>(button.top + button.getHeight() / 2)),
                                  "click", "1"}));
    EXPECT_TRUE(demo->waitForLine("value 2 1"));
    EXPECT_EQ(quit(), 0);
}

TEST_F(DemoProgram, EscapeWithThePointerOverTheEditorReachesTheHostsKeyHandler)
{
    ASSERT_TRUE(guitest::xdotool(
        {"mousemove", "--window", std::to_string(windows.frame), "300", "100", "key", "Escape"}));
    EXPECT_TRUE(demo->waitForLine("host-key " + std::to_string(mivokit::VKEY_ESCAPE) + " 0"));
    EXPECT_EQ(quit(), 0);
}

TEST_F(DemoProgram, OpeningAndClosingTheEditorTwiceLeavesNoWindowBehind)
{
    const std::size_t rootChildren = childrenOf(observer->getRoot()).size();
    EXPECT_EQ(childrenOf(windows.editor), std::vector<xcb_window_t>{windows.frame});
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(demo->writeLine("reopen"));
        ASSERT_NO_FATAL_FAILURE(readReady());
        // The new connection may get the old one's ids, so the tree tells, not the id.
        EXPECT_EQ(childrenOf(windows.editor), std::vector<xcb_window_t>{windows.frame}) << "round " << round;
        EXPECT_EQ(childrenOf(observer->getRoot()).size(), rootChildren);
    }
    EXPECT_EQ(quit(), 0) << "the program ends cleanly, and AddressSanitizer finds no leak";
    // The server notices the closed connection in its own time.
    const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
    while (childrenOf(observer->getRoot()).size() != rootChildren - 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(childrenOf(observer->getRoot()).size(), rootChildren - 1) << "the host's window went with it";
}

} // namespace
