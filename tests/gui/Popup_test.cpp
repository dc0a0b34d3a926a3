// An option menu's list in a frame inside another client's window: an override-redirect window
// below the menu that holds the pointer grab; a click in it chooses, a click anywhere else closes
// it and goes nowhere else.

#include "TwoConnectionFixture.h"

#include "NamedCase.h"
#include "XcbConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

using guidemo::DemoEditor;
using guidemo::DemoHost;
using mivokit::CRect;

namespace {

// Each test starts with the menu's list open. SetUp clicks the middle of the menu, waits until the
// platform frame reports a list window, and keeps its id in `popup`.
class Popup : public guitest::TwoConnections {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup, such as no server or a frame that was never shown,
        // stops here before anything clicks into a window that is not there.
        ASSERT_NO_FATAL_FAILURE(TwoConnections::SetUp());
        const CRect& menu = DemoEditor::kMenuRect;
        // The menu rectangle is given in the editor's coordinates, so its centre is clicked
        // relative to the frame window.
        ASSERT_TRUE(clickAt(frame().getWindow(), static_cast<int>(menu.left + menu.getWidth() / 2),
                            static_cast<int>(menu.top + menu.getHeight() / 2)));
        // xdotool returns before the kit has seen the press, so the list's window only turns up
        // after pumping.
        ASSERT_TRUE(pumpUntil([&] { return popupWindow() != XCB_WINDOW_NONE; })) << "the click opened no list";
        // The id is kept because later tests look for this window on the root after the frame has
        // dropped it.
        popup = popupWindow();
        // Lets the new window's mapping and drawing reach the server before any screenshot or
        // further click.
        settle();
    }

    xcb_window_t popupWindow() const
    {
        // None when the editor has no platform frame, for example after close, so waits can poll
        // this without a null check.
        const mivokit::XcbPlatformFrame* platform = editor.getPlatformFrame();
        return platform != nullptr ? platform->getPopupWindow() : xcb_window_t{XCB_WINDOW_NONE};
    }

    bool onScreen(xcb_window_t window)
    {
        // True only when `window` is a direct child of the root. A failed tree query counts as not
        // on screen.
        const auto children = guitest::childrenOf(host.getConnection().get(), host.getConnection().getRoot());
        return children && std::find(children->begin(), children->end(), window) != children->end();
    }

    xcb_window_t popup = XCB_WINDOW_NONE;
};

TEST_F(Popup, TheListShowsBelowTheMenuOnTheScreen)
{
    // The host's window lies at the screen's origin, the editor at (0, 75) in it.
    xcb_connection_t* c = host.getConnection().get();
    // Translating the list's (0, 0) to the root gives its position on the screen. Given the
    // origins above, the expected y is the strip height plus the menu's bottom edge.
    const mivokit::XcbReplyPtr<xcb_translate_coordinates_reply_t> where(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, popup, host.getConnection().getRoot(), 0, 0), nullptr));
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->dst_x, DemoEditor::kMenuRect.left);
    EXPECT_EQ(where->dst_y, DemoHost::kStripHeight + DemoEditor::kMenuRect.bottom);

    const mivokit::CairoSurfacePtr shot = image(popup);
    ASSERT_NE(shot, nullptr);
    // Saves the screenshot as a PNG if an expectation in this test fails.
    const pixelprobe::PngOnFailure keep(shot.get());
    // The list's frame, its dark back, and ink for the titles of its three entries.
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), 0, 0, {110, 110, 110, 255}, 0));
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), 3, 3, {40, 40, 40, 255}, 0));
    for (int entry = 0; entry < 3; ++entry) {
        const CRect row = editor.getMenu().getPopupEntryRect(entry);
        // Each row's area starts 18 pixels in from the row's left edge, and inkBox must find
        // something there against the dark back.
        const pixelprobe::PixelRect area{static_cast<int>(row.left) + 18, static_cast<int>(row.top),
                                         static_cast<int>(row.right), static_cast<int>(row.bottom)};
        EXPECT_FALSE(pixelprobe::inkBox(shot.get(), area, {40, 40, 40, 255}, 60).empty()) << "entry " << entry;
    }
}

TEST_F(Popup, ASecondClickChoosesAnEntryAndClosesTheList)
{
    const CRect row = editor.getMenu().getPopupEntryRect(2);
    // The entry's rectangle is in the list window's coordinates, so the click goes to `popup`
    // itself.
    ASSERT_TRUE(clickAt(popup, static_cast<int>(row.left + row.getWidth() / 2), static_cast<int>(row.top + row.getHeight() / 2)));
    // Waits for both the closing and the recorded change, since they may arrive in different
    // pumps.
    EXPECT_TRUE(pumpUntil([&] { return popupWindow() == XCB_WINDOW_NONE && !editor.getChanges().empty(); }));
    settle();
    EXPECT_EQ(editor.getMenu().getCurrentIndex(true), 2);
    // Exactly one change is recorded for the choice.
    EXPECT_EQ(editor.getChanges(), std::vector<std::string>{"3 2"});
    // The kept window is gone from the root, not merely forgotten by the frame.
    EXPECT_FALSE(onScreen(popup));
}

enum class Outside { HostsStrip, EditorsSlider, EmptyScreen };

struct OutsideCase : mivotest::NamedCase {
    Outside where;
};

class PopupClickOutside : public Popup, public testing::WithParamInterface<OutsideCase> {};

TEST_P(PopupClickOutside, ClosesTheListAndChangesNothing)
{
    switch (GetParam().where) {
    case Outside::HostsStrip:
        // y 30 lies above y 75, where the editor begins, so this press lands on the host's strip.
        ASSERT_TRUE(clickAt(host.getMainWindow(), 100, 30));
        break;
    case Outside::EditorsSlider:
        ASSERT_TRUE(clickAt(frame().getWindow(), 180, 20));
        break;
    case Outside::EmptyScreen:
        // With no window given, xdotool takes these as screen coordinates.
        ASSERT_TRUE(guitest::xdotool({"mousemove", "900", "700", "click", "1"}));
        break;
    }
    EXPECT_TRUE(pumpUntil([&] { return popupWindow() == XCB_WINDOW_NONE; }));
    settle();
    EXPECT_FALSE(onScreen(popup));
    // Index 0 and 0.25 are the values from before the click. Finding them unchanged shows that the
    // press which closed the list reached no control.
    EXPECT_EQ(editor.getMenu().getCurrentIndex(true), 0);
    EXPECT_FLOAT_EQ(editor.getSlider().getValue(), 0.25f) << "the press went nowhere else";
    EXPECT_TRUE(editor.getChanges().empty());
    EXPECT_EQ(host.getPresses(), 0) << "the host's window saw no press either";

    // Nothing is left holding the pointer: the next click works as always.
    ASSERT_TRUE(clickAt(frame().getWindow(), 160, 20));
    // 0.75 differs from the starting 0.25, so it shows this press reached the slider.
    EXPECT_TRUE(pumpUntil([&] { return !editor.getChanges().empty(); }));
    EXPECT_FLOAT_EQ(editor.getSlider().getValue(), 0.75f);
}

INSTANTIATE_TEST_SUITE_P(Table, PopupClickOutside,
                         testing::Values(OutsideCase{{"OnTheHostsStrip"}, Outside::HostsStrip},
                                         OutsideCase{{"OnTheEditorsSlider"}, Outside::EditorsSlider},
                                         OutsideCase{{"OnTheEmptyScreen"}, Outside::EmptyScreen}),
                         mivotest::CaseName());

TEST_F(Popup, ClosingTheFrameTakesTheListsWindowWithIt)
{
    // Closes the frame while the list is still open, with no click closing the list first.
    editor.close();
    settle();
    EXPECT_FALSE(onScreen(popup));
    // The host's editor window is left with no children, so the frame's own window went too.
    EXPECT_TRUE(guitest::childrenOf(host.getConnection().get(), host.getEditorWindow())->empty());
    EXPECT_FALSE(editor.getMenu().getFrame() == nullptr) << "the views stay in the closed frame";
}

} // namespace
