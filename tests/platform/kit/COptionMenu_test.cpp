/*
 * Checks an option menu that opens a popup list below itself when clicked. Picking an entry there
 * sets the current index and reports it once to the listener as a begin, value, end edit. The
 * fixture builds menus from a title list in which `nullptr` stands for a separator, and `choose`
 * drives the offscreen platform through a click on the menu and then on an entry. Other tests
 * cover closing without a choice, locking while open, button states, text styles, doubled
 * ampersands and clamping of outside values. They also cover deferred listener work, popup
 * drawing, zoom, changing entries while open, release of the menu and copying.
 */
#include "COptionMenu.h"

#include "CTextLabel.h"
#include "ControlTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using kittest::FrameFixture;
using kittest::RecordingListener;
using kittest::rgba;
using kittest::SolidView;
using mivokit::CButtonState;
using mivokit::CColor;
using mivokit::CFontDesc;
using mivokit::CMenuItem;
using mivokit::COptionMenu;
using mivokit::CParamDisplay;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::TextAlign;
using pixelprobe::colourNear;
using pixelprobe::inkBox;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;

namespace {

using Calls = std::vector<std::string>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Appears as "24" in every listener record below.
constexpr std::int32_t kTag = 24;
constexpr CColor kNormalBitmap(70, 70, 70);
constexpr CColor kClickedBitmap(150, 130, 30);
constexpr CColor kTextColour(214, 214, 214);
constexpr CColor kUnderColour(0, 120, 0);
// 110 x 21, the size of the editor's menu bitmaps.
constexpr CRect kMenuRect(20, 10, 130, 31);
// The same area as `kMenuRect` in whole pixels, for the ink searches.
constexpr PixelRect kMenuPixels{20, 10, 130, 31};
// A point well inside the menu.
constexpr CPoint kOnMenu(75, 20);

class OptionMenuFixture : public FrameFixture {
protected:
    OptionMenuFixture()
    {
        normal = kittest::stackedBitmap(110, 21, {kNormalBitmap});
        clicked = kittest::stackedBitmap(110, 21, {kClickedBitmap});
    }

    // `nullptr` in `titles` adds a separator, so entry indices counted with separators match the
    // list as written.
    COptionMenu* addMenu(std::initializer_list<const char*> titles, std::int32_t style = 0)
    {
        auto* menu = new COptionMenu(kMenuRect, &listener, kTag, normal.get(), clicked.get(), style);
        menu->setFont(font.get());
        menu->setFontColor(kTextColour);
        for (const char* title : titles) {
            if (title == nullptr) {
                menu->addSeparator();
            } else {
                menu->addEntry(title);
            }
        }
        frame->addView(menu);
        return menu;
    }

    // Clicks the menu, then the entry `index` (separators counted) in the popup.
    void choose(COptionMenu& menu, std::int32_t index)
    {
        // A failing `ASSERT_TRUE` only leaves this helper (a gtest rule), so the calling test goes
        // on and fails in its own checks.
        platform().click(kOnMenu);
        ASSERT_TRUE(platform().isPopupOpen());
        // Entry rectangles are in popup coordinates, which is what `popupClick` takes.
        platform().popupClick(menu.getPopupEntryRect(index).getCenter());
    }

    cairo_surface_t* popupImage() { return platform().getPopupImage(); }

    mivokit::SharedPointer<mivokit::CBitmap> normal;
    mivokit::SharedPointer<mivokit::CBitmap> clicked;
    mivokit::SharedPointer<CFontDesc> font = mivokit::makeOwned<CFontDesc>("Arial", 11);
    RecordingListener listener;
};

TEST_F(OptionMenuFixture, ChoosingAnEntryInThePopupSetsItsIndexAndTellsTheListenerOnce)
{
    COptionMenu* menu = addMenu({"A", nullptr, "B"});
    // Index 2 counts the separator, so it is "B".
    choose(*menu, 2);
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getCurrentIndex(), 1) << "separators not counted";
    EXPECT_EQ(menu->getCurrentIndex(true), 2) << "separators counted";
    EXPECT_EQ(menu->getCurrent()->getTitle(), "B");
    // "B" is the last of three entries counting the separator, so the value 2 of a maximum 2
    // normalises to 1. The listener reports that same 2, the index with separators counted.
    EXPECT_EQ(menu->getValueNormalized(), 1.0f);
    EXPECT_EQ(listener.calls, (Calls{"begin 24", "value 24 = 2", "end 24"}));
}

TEST_F(OptionMenuFixture, ChoosingTheCurrentEntryAgainIsReportedAgain)
{
    COptionMenu* menu = addMenu({"Overwrite", "Rename", "Abort"});
    // Choosing the already current entry must still produce a full edit.
    choose(*menu, 1);
    choose(*menu, 1);
    EXPECT_EQ(listener.calls,
              (Calls{"begin 24", "value 24 = 1", "end 24", "begin 24", "value 24 = 1", "end 24"}));
}

// Records whether the popup is open while the press that opens it is still being handled.
class WatchedMenu : public COptionMenu {
public:
    WatchedMenu(mivokit::OffscreenPlatformFrame& platform, mivokit::CBitmap* normal, mivokit::CBitmap* clicked)
        : COptionMenu(kMenuRect, nullptr, kTag, normal, clicked), platform_(platform)
    {
    }
    // Reads the platform's popup state right after the base handler returns, while the press is
    // still being handled.
    mivokit::MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override
    {
        const mivokit::MouseEventResult result = COptionMenu::onMouseDown(where, buttons);
        openDuringPress = platform_.isPopupOpen();
        return result;
    }
    // Starts true, so the check that it is false also fails if this override never ran.
    bool openDuringPress = true;

private:
    mivokit::OffscreenPlatformFrame& platform_;
};

TEST_F(OptionMenuFixture, ThePopupOpensOnceThePressHasBeenHandledAndShowsTheClickedBitmap)
{
    auto* menu = new WatchedMenu(platform(), normal.get(), clicked.get());
    menu->addEntry("Do Nothing");
    frame->addView(menu);
    PngOnFailure dump(image());
    EXPECT_TRUE(colourNear(at(22, 12), rgba(kNormalBitmap), 0));
    // The press is taken but asks for no move or release, because the popup takes over from here.
    EXPECT_EQ(platform().mouseDown(kOnMenu), mivokit::kMouseDownHandledNoMoveOrUp);
    EXPECT_FALSE(menu->openDuringPress);
    EXPECT_TRUE(platform().isPopupOpen());
    EXPECT_TRUE(colourNear(at(22, 12), rgba(kClickedBitmap), 0)) << "the clicked look while open";
    platform().mouseUp(kOnMenu);
    EXPECT_TRUE(platform().isPopupOpen()) << "the release of the opening press changes nothing";
    // The popup's top-left is the menu's left edge and bottom edge (20, 31).
    EXPECT_EQ(platform().getPopupTopLeft(), CPoint(20, 31)) << "the popup lies below the menu";
}

TEST_F(OptionMenuFixture, AClickOutsideThePopupClosesItUnchangedAndReachesNothing)
{
    // A view under the place where the outside click lands, to show that the click reaches no
    // other view.
    SolidView* under = addSolid(CRect(0, 50, 200, 100), kUnderColour);
    COptionMenu* menu = addMenu({"Do Nothing", "Analyze", "Analyze && Process"});
    // Index 1 is set without the listener, so the empty call list below stays empty.
    menu->setCurrent(1);
    platform().click(kOnMenu);
    ASSERT_TRUE(platform().isPopupOpen());
    // (150, 80) is outside the menu and outside the popup, but over `under`.
    platform().click(CPoint(150, 80));
    PngOnFailure dump(image());
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(under->downs.empty());
    EXPECT_TRUE(colourNear(at(22, 12), rgba(kNormalBitmap), 0)) << "the normal look again";
}

// A menu locked while its popup is shown (a pass starting while the user is in the list): the
// popup closes, and a release that still reaches the list it showed chooses nothing. A locked
// menu opens no popup; unlocked again, it works as before.
TEST_F(OptionMenuFixture, SwitchingMouseInputOffClosesThePopupWithoutAChoice)
{
    COptionMenu* menu = addMenu({"Default", "EBU R128 Normal"});
    platform().click(kOnMenu);
    ASSERT_TRUE(platform().isPopupOpen());
    // Holds its own reference to the popup's content, so the list still exists after locking
    // closes the popup and can still be sent the late release.
    mivokit::SharedPointer<mivokit::CView> list(frame->getPopupPresenter()->getPopupContent());
    ASSERT_TRUE(list);
    const CPoint entry = menu->getPopupEntryRect(1).getCenter();
    // The press lands on entry 1 in the list. The matching release only comes after the lock.
    platform().popupMouseDown(entry);

    menu->setMouseEnabled(false);
    EXPECT_FALSE(platform().isPopupOpen());
    // The release the list was waiting for, delivered after all.
    list->onMouseUp(entry, mivokit::kLButton);
    EXPECT_EQ(menu->getCurrentIndex(), 0);
    EXPECT_TRUE(listener.calls.empty());
    // Drops the last outside reference to the list before the drawing is checked.
    list.reset();
    PngOnFailure dump(image());
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_TRUE(colourNear(at(22, 12), rgba(kNormalBitmap), 0)) << "the normal look again";
    // `popup` returns false and opens nothing while mouse input is off.
    EXPECT_FALSE(menu->popup()) << "a locked menu opens no popup";
    EXPECT_FALSE(platform().isPopupOpen());

    // Unlocked again, the same menu opens and reports as usual.
    menu->setMouseEnabled(true);
    choose(*menu, 1);
    EXPECT_EQ(listener.calls, (Calls{"begin 24", "value 24 = 1", "end 24"}));
}

TEST_F(OptionMenuFixture, AReleaseOverASeparatorKeepsThePopupOpen)
{
    COptionMenu* menu = addMenu({"A", nullptr, "B"});
    platform().click(kOnMenu);
    // Index 1 is the separator. Releasing over it chooses nothing and leaves the list open for
    // another try.
    platform().popupClick(menu->getPopupEntryRect(1).getCenter());
    EXPECT_TRUE(platform().isPopupOpen());
    EXPECT_TRUE(listener.calls.empty());
}

struct ButtonCase {
    std::string name;
    std::int32_t buttons;
    bool opens;
};

class OptionMenuButtons : public OptionMenuFixture, public testing::WithParamInterface<ButtonCase> {};

TEST_P(OptionMenuButtons, OpensOnTheLeftOrRightButtonOrTheCommandKeyAndRemembersTheButtons)
{
    COptionMenu* menu = addMenu({"A", "B"});
    // The result and the stored button state are checked for each case, including the one that
    // does not open.
    const mivokit::MouseEventResult result = platform().mouseDown(kOnMenu, GetParam().buttons);
    EXPECT_EQ(platform().isPopupOpen(), GetParam().opens);
    EXPECT_EQ(result, GetParam().opens ? mivokit::kMouseDownHandledNoMoveOrUp : mivokit::kMouseEventNotHandled);
    // The buttons are remembered even when the menu stays closed, as in the middle-button case.
    EXPECT_EQ(menu->getLastButtonState(), CButtonState(GetParam().buttons));
}

INSTANTIATE_TEST_SUITE_P(
    COptionMenu, OptionMenuButtons,
    testing::Values(ButtonCase{"Left", mivokit::kLButton, true}, ButtonCase{"Right", mivokit::kRButton, true},
                    ButtonCase{"MiddleWithTheCommandKey", mivokit::kMButton | mivokit::kApple, true},
                    ButtonCase{"LeftWithShift", mivokit::kLButton | mivokit::kShift, true},
                    ButtonCase{"MiddleAlone", mivokit::kMButton, false}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

struct StyleCase {
    std::string name;
    std::int32_t style;
    bool drawsText;
};

class OptionMenuStyle : public OptionMenuFixture, public testing::WithParamInterface<StyleCase> {};

TEST_P(OptionMenuStyle, TheNoTextBitLeavesOnlyTheBitmap)
{
    addMenu({"Analyze"}, GetParam().style);
    PngOnFailure dump(image());
    // An ink search with tolerance 0 against the bitmap's colour. It is empty only when nothing
    // but the bitmap was drawn.
    const PixelRect ink = inkBox(image(), kMenuPixels, rgba(kNormalBitmap), 0);
    EXPECT_EQ(ink.empty(), !GetParam().drawsText) << ink;
}

// The case names pair 512 with centred text and 8 with no text. 520 is 512 + 8, so both bits are
// set and the no-text bit still wins.
INSTANTIATE_TEST_SUITE_P(COptionMenu, OptionMenuStyle,
                         testing::Values(StyleCase{"Plain", 0, true}, StyleCase{"Centred", 512, true},
                                         StyleCase{"NoText", 8, false}, StyleCase{"CentredWithoutText", 520, false}),
                         [](const testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

TEST_F(OptionMenuFixture, TheCentredStyleCentresTheTitleWhateverTheAlignment)
{
    COptionMenu* menu = addMenu({"Rename"});
    menu->setHoriAlign(TextAlign::Left);
    // Measured with left alignment before the style changes, so both measurements come from the
    // same menu.
    const PixelRect left = inkBox(image(), kMenuPixels, rgba(kNormalBitmap), 40);
    menu->setStyle(CParamDisplay::kCenteredTextStyle);
    PngOnFailure dump(image());
    const PixelRect centred = inkBox(image(), kMenuPixels, rgba(kNormalBitmap), 40);
    EXPECT_NEAR(left.left, 20, 2.5);
    // 75 is the middle of 20 and 130. Centring must hold even though left alignment is still set.
    EXPECT_NEAR(centred.centreX(), 75, 2.0);
}

TEST_F(OptionMenuFixture, ADoubledAmpersandIsShownAsOne)
{
    addMenu({"Analyze && Process"});
    // A label over the same bitmap and font with a single ampersand. If the menu shows "&&" as one
    // "&", both inks span the same columns.
    auto* label = new mivokit::CTextLabel(CRect(20, 50, 130, 71), "Analyze & Process", normal.get());
    label->setFont(font.get());
    label->setFontColor(kTextColour);
    frame->addView(label);
    PngOnFailure dump(image());
    const PixelRect inMenu = inkBox(image(), kMenuPixels, rgba(kNormalBitmap), 40);
    const PixelRect inLabel = inkBox(image(), {20, 50, 130, 71}, rgba(kNormalBitmap), 40);
    EXPECT_EQ(inMenu.left, inLabel.left);
    EXPECT_EQ(inMenu.right, inLabel.right);
}

struct TitleCase {
    std::string name;
    std::string title;
    std::string shown;
};

class MenuItemTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(MenuItemTitle, ShowsEachDoubledAmpersandAsOne)
{
    const CMenuItem item(GetParam().title);
    EXPECT_EQ(item.getTitle(), GetParam().title);
    EXPECT_EQ(item.getDisplayTitle(), GetParam().shown);
}

// Pairs are taken left to right. "a&&&b" loses one ampersand from its first pair and keeps the
// lone third one, and "&&&&" gives two. A single or trailing ampersand stays as it is. `getTitle`
// keeps the raw text.
INSTANTIATE_TEST_SUITE_P(CMenuItem, MenuItemTitle,
                         testing::Values(TitleCase{"Doubled", "Analyze && Process", "Analyze & Process"},
                                         TitleCase{"Single", "R&B", "R&B"}, TitleCase{"Tripled", "a&&&b", "a&&b"},
                                         TitleCase{"TwoPairs", "&&&&", "&&"}, TitleCase{"AtTheEnd", "x&", "x&"},
                                         TitleCase{"None", "Rename", "Rename"}),
                         [](const testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

struct ValueCase {
    std::string name;
    bool normalised; // through setValueNormalized, else setValue
    float value;
    std::int32_t expectedIndex;
};

class OptionMenuValue : public testing::TestWithParam<ValueCase> {};

// Values handed in from outside never become an index outside the list.
TEST_P(OptionMenuValue, IsClampedAndSnappedToAnEntry)
{
    // A menu outside any frame, with no listener, so only the index and the value are checked.
    COptionMenu menu(kMenuRect, nullptr, 16);
    menu.addEntry("Overwrite");
    menu.addEntry("Rename");
    menu.addEntry("Abort");
    // Starts at 1 so that refused NaN input can be seen to leave the entry unchanged.
    menu.setCurrent(1);
    const ValueCase& c = GetParam();
    if (c.normalised) {
        menu.setValueNormalized(c.value);
    } else {
        menu.setValue(c.value);
    }
    EXPECT_EQ(menu.getCurrentIndex(), c.expectedIndex);
    EXPECT_EQ(menu.getValue(), static_cast<float>(c.expectedIndex));
}

// With three entries a normalised value is scaled by 2 and rounded. For example, 0.3 gives 0.6,
// which becomes index 1, and 0.2 gives 0.4, which becomes index 0. An index of 1.4 given directly
// snaps to 1. Values beyond either end clamp to 0 or 2.
INSTANTIATE_TEST_SUITE_P(COptionMenu, OptionMenuValue,
                         testing::Values(ValueCase{"NormalisedHalf", true, 0.5f, 1}, ValueCase{"NormalisedOne", true, 1.0f, 2},
                                         ValueCase{"NormalisedRoundsUp", true, 0.3f, 1},
                                         ValueCase{"NormalisedRoundsDown", true, 0.2f, 0},
                                         ValueCase{"NormalisedAboveOne", true, 7.0f, 2},
                                         ValueCase{"NormalisedBelowZero", true, -3.0f, 0},
                                         ValueCase{"NormalisedNaNRefused", true, kNaN, 1},
                                         ValueCase{"IndexNaNRefused", false, kNaN, 1},
                                         ValueCase{"IndexBeyondTheEnd", false, 99.0f, 2},
                                         ValueCase{"IndexInfinite", false, std::numeric_limits<float>::infinity(), 2},
                                         ValueCase{"IndexBetweenEntries", false, 1.4f, 1}),
                         [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST(COptionMenu, SetsTheCurrentEntryWithSeparatorsCountedOrNot)
{
    COptionMenu menu(kMenuRect, nullptr, kTag);
    // An empty menu has index -1 and no current entry.
    EXPECT_EQ(menu.getCurrentIndex(), -1);
    EXPECT_EQ(menu.getCurrent(), nullptr);
    menu.addEntry("Default");
    menu.addEntry("Film");
    menu.addSeparator();
    menu.addEntry("Mine");
    EXPECT_EQ(menu.getNbEntries(), 4);
    EXPECT_TRUE(menu.getEntry(2)->isSeparator());
    // With `false` the index skips separators, so 2 is "Mine", which is index 3 counting the
    // separator. That is the last of the 4 entries, so the normalised value is 1.
    EXPECT_TRUE(menu.setCurrent(2, false));
    EXPECT_EQ(menu.getCurrentIndex(true), 3);
    EXPECT_EQ(menu.getCurrent()->getTitle(), "Mine");
    EXPECT_EQ(menu.getValueNormalized(), 1.0f);
    EXPECT_TRUE(menu.setCurrent(1));
    EXPECT_EQ(menu.getCurrentIndex(), 1);
    // There are only three non-separator entries (0 to 2), so 3 is refused when separators are not
    // counted.
    EXPECT_FALSE(menu.setCurrent(3, false));
    EXPECT_FALSE(menu.setCurrent(-1));
    EXPECT_EQ(menu.getCurrentIndex(), 1) << "a refused index changes nothing";
    // Clearing brings the index back to -1 and the value to 0.
    menu.removeAllEntry();
    EXPECT_EQ(menu.getNbEntries(), 0);
    EXPECT_EQ(menu.getCurrentIndex(), -1);
    EXPECT_EQ(menu.getValue(), 0.0f);
}

TEST_F(OptionMenuFixture, WhatTheListenerDefersRunsAfterTheChoiceHasBeenHandled)
{
    COptionMenu* menu = addMenu({"Film", "SMPTE/ITU", "DTS"});
    int runs = 0;
    int runsSeenInListener = -1;
    listener.onValueChanged = [&](mivokit::CControl* control) {
        // Work queued from inside the listener must not run until the choice has been fully
        // handled.
        control->getFrame()->doAfterEventProcessing([&runs] { ++runs; });
        runsSeenInListener = runs;
    };
    choose(*menu, 2);
    // 0 inside the listener and 1 afterwards: the queued work ran exactly once, after `choose`
    // returned.
    EXPECT_EQ(runsSeenInListener, 0);
    EXPECT_EQ(runs, 1);
}

TEST_F(OptionMenuFixture, ThePopupListsTheEntriesBelowTheMenuAndMarksTheCurrentOne)
{
    COptionMenu* menu = addMenu({"Default", nullptr, "EBU R128 Short Form Cnt"});
    menu->setCurrent(2);
    platform().click(kOnMenu);
    cairo_surface_t* popup = popupImage();
    ASSERT_NE(popup, nullptr);
    PngOnFailure dump(popup, "-popup");
    const int width = cairo_image_surface_get_width(popup);
    EXPECT_GT(width, 110) << "widened for the long title";
    const CRect first = menu->getPopupEntryRect(0);
    const CRect separator = menu->getPopupEntryRect(1);
    const CRect last = menu->getPopupEntryRect(2);
    // The popup is one pixel taller than the last row's bottom, and the rows are stacked with no
    // gap.
    EXPECT_EQ(cairo_image_surface_get_height(popup), static_cast<int>(last.bottom) + 1);
    EXPECT_EQ(separator.top, first.bottom);
    EXPECT_LT(separator.getHeight(), first.getHeight());
    // Inside the popup's frame.
    const auto rowPixels = [width](const CRect& row) {
        // Drops one pixel on each side, for the popup's frame.
        return PixelRect{1, static_cast<int>(row.top), width - 1, static_cast<int>(row.bottom)};
    };
    // The top row of the separator's row is taken as the background colour.
    const auto back = pixelprobe::pixelAt(popup, width / 2, static_cast<int>(separator.top));
    const PixelRect firstInk = inkBox(popup, rowPixels(first), back, 40);
    const PixelRect lastInk = inkBox(popup, rowPixels(last), back, 40);
    EXPECT_FALSE(firstInk.empty());
    EXPECT_GT(lastInk.width(), firstInk.width());
    // The current entry is the last one. Its mark extends its ink further left than the plain
    // first entry's ink.
    EXPECT_LT(lastInk.left, firstInk.left) << "the current entry's mark lies left of the titles";
    EXPECT_FALSE(inkBox(popup, rowPixels(separator), back, 20).empty()) << "the separator's line";
}

TEST_F(OptionMenuFixture, TheEntryUnderThePointerIsHighlighted)
{
    COptionMenu* menu = addMenu({"Overwrite", "Rename", "Abort"});
    platform().click(kOnMenu);
    const CRect rename = menu->getPopupEntryRect(1);
    // Near the row's right end, past where the title's ink reaches, so only the highlight can
    // change this pixel.
    const CPoint probe(rename.right - 3, rename.getCenter().y); // right of the title's ink
    const auto before = pixelprobe::pixelAt(popupImage(), static_cast<int>(probe.x), static_cast<int>(probe.y));
    platform().popupMouseMoved(rename.getCenter());
    PngOnFailure dump(popupImage(), "-popup");
    const auto highlighted = pixelprobe::pixelAt(popupImage(), static_cast<int>(probe.x), static_cast<int>(probe.y));
    EXPECT_FALSE(pixelprobe::near(highlighted, before, 10)) << before << " stayed";
    // Same x, but in the third row, so the probe's row must go back to exactly its earlier colour.
    platform().popupMouseMoved(CPoint(rename.right - 3, menu->getPopupEntryRect(2).getCenter().y));
    EXPECT_TRUE(colourNear(pixelprobe::pixelAt(popupImage(), static_cast<int>(probe.x), static_cast<int>(probe.y)),
                           before, 0))
        << "the highlight follows the pointer";
    EXPECT_TRUE(listener.calls.empty()) << "moving chooses nothing";
}

TEST_F(OptionMenuFixture, ThePopupIsPlacedAndDrawnAtTheFramesZoom)
{
    // At zoom 2 every frame coordinate doubles. Entry rectangles stay unzoomed, so clicks on them
    // are scaled by 2.
    ASSERT_TRUE(frame->setZoom(2.0));
    COptionMenu* menu = addMenu({"A", "B"});
    platform().click(CPoint(kOnMenu.x * 2, kOnMenu.y * 2));
    ASSERT_TRUE(platform().isPopupOpen());
    // Twice the unzoomed (20, 31). The width 220 below is likewise twice the menu's 110.
    EXPECT_EQ(platform().getPopupTopLeft(), CPoint(40, 62));
    const CRect second = menu->getPopupEntryRect(1);
    EXPECT_EQ(cairo_image_surface_get_width(popupImage()), 220);
    platform().popupClick(CPoint(second.getCenter().x * 2, second.getCenter().y * 2));
    EXPECT_EQ(menu->getCurrentIndex(), 1);
}

TEST_F(OptionMenuFixture, ChangingTheEntriesWhileThePopupIsOpenClosesIt)
{
    COptionMenu* menu = addMenu({"A", "B", "C"});
    menu->setCurrent(2);
    platform().click(kOnMenu);
    ASSERT_TRUE(platform().isPopupOpen());
    // Current index 2 no longer exists after the clear. After the new single entry the index is 0,
    // with no listener call.
    menu->removeAllEntry();
    menu->addEntry("Only");
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getCurrentIndex(), 0);
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(OptionMenuFixture, AMenuWithoutEntriesOpensNothing)
{
    COptionMenu* menu = addMenu({});
    platform().click(kOnMenu);
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_FALSE(menu->popup());
}

TEST_F(OptionMenuFixture, AMenuReleasedCompletelyWhileItsPopupIsOpenClosesThePopup)
{
    COptionMenu* menu = addMenu({"A", "B"});
    platform().click(kOnMenu);
    ASSERT_TRUE(platform().isPopupOpen());
    // Releases the menu completely while the popup is still open.
    mivokit::forgetCompletely(menu); // as an editor's registry releases its controls
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_EQ(frame->getNbViews(), 0u);
}

TEST_F(OptionMenuFixture, AMenuTakenOutOfTheFrameWhileOpenStillTakesTheChoice)
{
    COptionMenu* menu = addMenu({"A", "B"});
    platform().click(kOnMenu);
    // Keeps the menu alive after `removeView`. The `forget` at the end gives that hold back.
    menu->remember();
    frame->removeView(menu);
    platform().popupClick(menu->getPopupEntryRect(1).getCenter());
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    menu->forget();
}

TEST_F(OptionMenuFixture, ACopyHasTheEntriesAndTheCurrentOneButNoPopup)
{
    // Style 520 sets both bits, and the separator is in the list, so the copy's entry count and
    // style can be compared.
    COptionMenu* menu = addMenu({"A", nullptr, "B"}, 520);
    menu->setCurrent(2);
    platform().click(kOnMenu);
    // `newCopy` returns a base pointer, so the cast both checks the type and gives access to the
    // menu's own getters.
    auto* copy = dynamic_cast<COptionMenu*>(menu->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNbEntries(), 3);
    EXPECT_EQ(copy->getCurrentIndex(), 1);
    EXPECT_EQ(copy->getStyle(), 520);
    EXPECT_EQ(copy->getBackgroundWhenClicked(), clicked.get());
    EXPECT_FALSE(copy->isPopupOpen());
    // The copy belongs to no frame, so the test gives it back itself.
    copy->forget();
}

} // namespace
