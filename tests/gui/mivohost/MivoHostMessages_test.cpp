// The whole MivoHost program under Xvfb, read as a person reads it: a file-information message too
// long for its field shows its start and a cue in the window's own text size, and a real click on
// the field opens the whole message in a box; the box after a batch of nine refused long names
// wraps each reason over lines that all end inside it. The screenshots are checked here, and kept
// with MIVO_KEEP_PNG set.

#include "MivoHostProgramFixture.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace mivohosttest;
using pixelprobe::PixelRect;

// The text area of the file-information field: its rectangle less the 4-pixel inset.
constexpr PixelRect kFileInfoText{kFileInfoLeft + 4, kFileInfoTop, kFileInfoRight - 4, kFileInfoBottom};
// The box's margin around its text, and its line pitch.
constexpr int kBoxMargin = 16;
constexpr int kBoxLinePitch = 18;

// The ink of each line of a box's text, top to bottom: the rows of each line's pitch from the top
// margin down to the margin above the buttons (26 high, above the bottom margin); a row without ink
// is no line.
std::vector<PixelRect> boxLines(cairo_surface_t* shot)
{
    const int width = cairo_image_surface_get_width(shot);
    const int height = cairo_image_surface_get_height(shot);
    const Rgba back{240, 240, 240, 255};
    const int textBottom = height - kBoxMargin - 26 - kBoxMargin;
    std::vector<PixelRect> lines;
    for (int top = kBoxMargin; top + kBoxLinePitch <= textBottom; top += kBoxLinePitch) {
        const PixelRect ink = pixelprobe::inkBox(shot, {0, top, width, top + kBoxLinePitch}, back, 40);
        if (!ink.empty()) {
            lines.push_back(ink);
        }
    }
    return lines;
}

// Every line lies inside the box's text area: nothing drawn into the margins.
void expectInsideTheTextArea(cairo_surface_t* shot, const std::vector<PixelRect>& lines)
{
    const int textRight = cairo_image_surface_get_width(shot) - kBoxMargin;
    for (const PixelRect& line : lines) {
        EXPECT_GE(line.left, kBoxMargin) << line;
        EXPECT_LE(line.right, textRight) << line;
    }
}

class MivoHostMessages : public MivoHostProgram
{
protected:
    std::string windowTitle(xcb_window_t window)
    {
        xcb_connection_t* c = observer->get();
        mivokit::XcbReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
        if (reply == nullptr) {
            return {};
        }
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    // Waits for a box; its window.
    xcb_window_t waitForBox()
    {
        xcb_window_t box = XCB_WINDOW_NONE;
        waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; }, guitest::kStartPatience);
        return box;
    }

    mivokit::CairoSurfacePtr boxScreenshot(xcb_window_t box)
    {
        return screenshotShowing([](cairo_surface_t* image) { return !boxLines(image).empty(); }, box);
    }
};

// A file whose name is longer than the field: the field shows its start and the cue, one line as
// tall as text in the window is; a click on the field opens a box with the whole name in it.
TEST_F(MivoHostMessages, ALongMessageIsReadWholeAfterAClickOnTheField)
{
    const std::string name = "Interview_with_the_harbour_master_recorded_on_the_pier_at_dawn_take_12.wav";
    const std::string source = writeProgramme(name, 1.0);
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_EQ(dropOnPlugIn(source), "accepted");

    const mivokit::CairoSurfacePtr shot = screenshotShowing(fileInfoHasInk);
    ASSERT_NE(shot, nullptr);
    keep(shot.get(), "MivoHost_file_info_long_name");
    pixelprobe::PngOnFailure png(shot.get(), "_file_info_long_name");
    const std::vector<PixelRect> bands = pixelprobe::inkBands(shot.get(), kFileInfoText, kFileInfoBackground);
    ASSERT_EQ(bands.size(), 1u) << "one line";
    // Arial at 11 pixels: capitals and the cue's brackets stand 8 pixels and more; the two small
    // lines the field used to draw stood 7.
    EXPECT_GE(bands[0].height(), 9) << bands[0];
    EXPECT_LT(bands[0].right, kFileInfoText.right) << bands[0];

    ASSERT_TRUE(click((kFileInfoLeft + kFileInfoRight) / 2, (kFileInfoTop + kFileInfoBottom) / 2));
    const xcb_window_t box = waitForBox();
    ASSERT_NE(box, XCB_WINDOW_NONE) << "the click opened no box";
    EXPECT_EQ(windowTitle(box), "Mv6n Sonequal - File information");
    const mivokit::CairoSurfacePtr boxShot = boxScreenshot(box);
    ASSERT_NE(boxShot, nullptr);
    keep(boxShot.get(), "MivoHost_file_info_box");
    pixelprobe::PngOnFailure boxPng(boxShot.get(), "_file_info_box");
    const std::vector<PixelRect> lines = boxLines(boxShot.get());
    ASSERT_EQ(lines.size(), 1u) << "the name on one line";
    expectInsideTheTextArea(boxShot.get(), lines);
    // The whole name at the box's 13 pixels: some 470 pixels, where the field showed 120 of it.
    EXPECT_GT(lines[0].width(), 400) << lines[0];
    EXPECT_TRUE(closeBoxWithReturn());
}

// Nine files whose names are too long for the destination, dropped as a batch: the box at the
// batch's end lists each reason whole, wrapped over lines that all end inside the box.
TEST_F(MivoHostMessages, TheEndOfBatchBoxWrapsEveryReason)
{
    HostSettings settings;
    settings.whenAddedAction = kWhenAddedAnalyzeAndProcess;
    ASSERT_TRUE(settings.saveSettings());
    std::vector<std::string> uris;
    for (int index = 0; index < 9; ++index) {
        const std::string name = "U22" + std::to_string(index) + "_" + std::string(236, 'x') + ".wav";
        uris.push_back("file://" + writeProgramme(name, 0.5, false));
    }
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    std::vector<std::string> arguments{std::to_string(editorWindow), "200", "250"};
    arguments.insert(arguments.end(), uris.begin(), uris.end());
    guitest::ChildProcess drag(XDND_DROP, arguments);
    EXPECT_EQ(drag.readLine().value_or("no answer"), "accepted");
    drag.wait();

    const xcb_window_t box = waitForBox();
    ASSERT_NE(box, XCB_WINDOW_NONE) << "no box at the batch's end";
    const mivokit::CairoSurfacePtr boxShot = boxScreenshot(box);
    ASSERT_NE(boxShot, nullptr);
    keep(boxShot.get(), "MivoHost_end_of_batch_box");
    pixelprobe::PngOnFailure png(boxShot.get(), "_end_of_batch_box");
    EXPECT_LE(cairo_image_surface_get_width(boxShot.get()), 1280);
    EXPECT_LE(cairo_image_surface_get_height(boxShot.get()), 1024);
    const std::vector<PixelRect> lines = boxLines(boxShot.get());
    expectInsideTheTextArea(boxShot.get(), lines);
    // Each reason ends in a short line ("... at most 255", or its last words) after the full
    // lines it wraps over; a reason cut at the box's edge would end in a full line. With the
    // count's line above them: ten short lines, each but the first after a full one.
    const int textWidth = cairo_image_surface_get_width(boxShot.get()) - 2 * kBoxMargin;
    ASSERT_GE(lines.size(), 1u + 9 * 2);
    int reasonEnds = 0;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const bool shortLine = lines[index].width() < textWidth / 2;
        const bool afterAFullOne = lines[index - 1].width() > textWidth * 3 / 4;
        reasonEnds += shortLine && afterAFullOne ? 1 : 0;
    }
    EXPECT_LT(lines[0].width(), textWidth / 2) << "the count's line";
    EXPECT_EQ(reasonEnds, 9);
    EXPECT_TRUE(closeBoxWithReturn());
}

} // namespace
