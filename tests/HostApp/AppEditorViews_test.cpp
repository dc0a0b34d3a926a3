// The main window's view tree as AppEditor::open builds it, drawn offscreen and looked at as a
// person sees both pages.

#include "MainWindowTestSupport.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFontDesc.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "CTextEdit.h"
#include "CTextLabel.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

using hostwindowtest::MainWindowFixture;
using hostwindowtest::kWindowRect;
using mivokit::CRect;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;

namespace {

// Opaque black is the window's background, so every expectation below composites over it and
// treats anything within 2 of it as empty.
const Rgba kBlack{0, 0, 0, 255};

// The box of the pixels of `area` that differ from `expected(x, y)` by more than `tolerance`.
template <class Expected>
PixelRect boxOfDifferences(cairo_surface_t* image, const PixelRect& area, Expected&& expected, int tolerance = 2)
{
    // The box starts inverted, left at area.right and right at area.left, so the first differing
    // pixel's min/max collapses it onto that pixel. For example, a single differing pixel at (5,
    // 7) gives {5, 7, 6, 8}.
    PixelRect box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!pixelprobe::near(pixelprobe::pixelAt(image, x, y), expected(x, y), tolerance)) {
                // Right and bottom are exclusive, like the loop bounds, so a pixel at x widens the
                // box to x + 1.
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    // An empty result comes back as a default PixelRect, never as the inverted start values, so
    // callers can compare it with PixelRect{} or test empty().
    return box.empty() ? PixelRect{} : box;
}

// Every pixel of the one-pixel rim of `area` matches `expected(x, y)`.
template <class Expected>
testing::AssertionResult rimMatches(cairo_surface_t* image, const PixelRect& area, Expected&& expected)
{
    // The whole area is walked but only its outermost rows and columns are checked, so a label
    // drawn inside a button does not disturb the test of the button's own image.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // For the area {220, 10, 330, 31} the rim is rows 10 and 30 and columns 220 and 329,
            // because right and bottom are exclusive.
            const bool onRim = y == area.top || y == area.bottom - 1 || x == area.left || x == area.right - 1;
            if (onRim && !pixelprobe::near(pixelprobe::pixelAt(image, x, y), expected(x, y), 2)) {
                // Reports only the first mismatch in row-major order, with both colours, and stops
                // there.
                return testing::AssertionFailure() << pixelprobe::pixelAt(image, x, y) << " at (" << x << ", " << y
                                                   << ") where " << expected(x, y) << " was expected";
            }
        }
    }
    return testing::AssertionSuccess();
}

// Zero means every pixel of the area is within 2 of the window's black, so nothing was drawn
// there.
int countNotBlack(cairo_surface_t* image, const PixelRect& area)
{
    return pixelprobe::countPixels(image, area, [](const Rgba& c) { return !pixelprobe::near(c, kBlack, 2); });
}

// The advance width of `text` in Arial 11, measured on a scratch surface.
double textWidth(const char* text)
{
    // The scratch surface exists only to give a draw context its font metrics; nothing is drawn on
    // it.
    pixelprobe::TestImage scratch(10, 10, kBlack);
    mivokit::CDrawContext context(scratch.surface());
    // Arial 11 is the shared font the views use, as MenusOfferTheirEntriesInTheSharedFont asserts,
    // so measured widths match the drawn labels.
    const auto font = mivokit::makeOwned<mivokit::CFontDesc>("Arial", 11);
    context.setFont(font.get());
    return context.getStringWidth(text);
}

// The top image of a host bitmap drawn at (left, top) on the window's black.
struct ImageAt {
    // Holds a reference, so an ImageAt must not outlive the decoded bitmap it reads.
    const resourcetest::DecodedImage& bitmap;
    int left;
    int top;
    // Window coordinates are shifted by the origin into bitmap coordinates, so ImageAt{button,
    // 220, 10}(225, 12) reads bitmap pixel (5, 2) of image 0, laid over black.
    Rgba operator()(int x, int y) const { return kittest::compositeOver(bitmap.at(0, x - left, y - top), kBlack); }
};

// The brightest channel value inside `area`.
int brightest(cairo_surface_t* image, const PixelRect& area)
{
    // Alpha is ignored; an empty area gives 0.
    int most = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Rgba c = pixelprobe::pixelAt(image, x, y);
            // Takes the largest of r, g and b, so a grey text's level can be compared with one
            // channel of its colour.
            most = std::max({most, c.r, c.g, c.b});
        }
    }
    return most;
}

} // namespace

TEST_F(MainWindowFixture, MainPageShowsChooseSettingsAndTheDisabledActionButtonsOnly)
{
    const PngOnFailure keep(image(), "");
    const auto button = hostwindowtest::hostBitmap(kBitmapButton, 2);
    const auto wide = hostwindowtest::hostBitmap(kBitmapWideButton, 2);
    // Both bitmaps must decode before any pixel can be compared with them.
    ASSERT_TRUE(button.decoded() && wide.decoded());

    // Choose at (220, 10): bitmap 204's normal image; what differs is the label, centred.
    const PixelRect choose{220, 10, 330, 31};
    // Matching the rim shows the button's bitmap sits exactly at (220, 10) and is unscaled; the
    // centred label stays off the rim.
    EXPECT_TRUE(rimMatches(image(), choose, ImageAt{button, 220, 10}));
    // Whatever differs from the bitmap inside the button is the label's ink.
    const PixelRect chooseLabel = boxOfDifferences(image(), choose, ImageAt{button, 220, 10});
    ASSERT_FALSE(chooseLabel.empty());
    // 275 is the middle of 220..330 and 20.5 the middle of 10..31; the ink must be centred within
    // 1.5 and 2 pixels.
    EXPECT_NEAR(chooseLabel.centreX(), 275, 1.5) << chooseLabel;
    EXPECT_NEAR(chooseLabel.centreY(), 20.5, 2.0) << chooseLabel;
    // The ink must be as wide as "Choose" measured in the shared font, within 3 pixels.
    EXPECT_NEAR(chooseLabel.width(), textWidth("Choose"), 3) << chooseLabel;
    EXPECT_TRUE(rimMatches(image(), {335, 10, 445, 31}, ImageAt{button, 335, 10})); // Settings

    // Analyze at (30, 40, 180, 61), under the grey overlay; its own label, not Start Watching's.
    const auto greyed = [&](int left, int top) {
        // left and top are copied because the returned lambda outlives this call, while wide lives
        // for the whole test.
        return [&wide, left, top](int x, int y) {
            // A disabled button looks like the wide bitmap over black, with the button class's
            // overlay colour composited on top.
            return kittest::compositeOver(CKickTextButton::overlayColor, ImageAt{wide, left, top}(x, y));
        };
    };
    const PixelRect analyze{30, 40, 180, 61};
    EXPECT_TRUE(rimMatches(image(), analyze, greyed(30, 40)));
    const PixelRect analyzeLabel = boxOfDifferences(image(), analyze, greyed(30, 40));
    // 105 is the middle of 30..180.
    EXPECT_NEAR(analyzeLabel.centreX(), 105, 1.5) << analyzeLabel;
    EXPECT_NEAR(analyzeLabel.width(), textWidth("Analyze"), 3) << analyzeLabel;
    // Start Watching shares Analyze's rect, so this gap of more than 20 pixels is what lets the
    // 3-pixel width check above tell the two labels apart.
    EXPECT_GT(textWidth("Start Watching") - textWidth("Analyze"), 20);
    EXPECT_TRUE(rimMatches(image(), {274, 40, 424, 61}, greyed(274, 40))); // Analyze & Process

    // Between the action buttons, where Abort and "Watching ..." would be, and the settings page's
    // "Enable" under the strip: black.
    EXPECT_EQ(countNotBlack(image(), {180, 31, 274, 75}), 0);
    // The file-information field: its grey back, empty.
    EXPECT_EQ(at(12, 12), kittest::rgba(kFileInfoBackground));
    // With the field's grey as background, no ink box means the field shows no text.
    EXPECT_EQ(pixelprobe::inkBox(image(), {10, 10, 215, 31}, kittest::rgba(kFileInfoBackground)), PixelRect{});
}

TEST_F(MainWindowFixture, SettingsPageInManualModeCoversTheSourceRowsWithTheWhenAddedGroup)
{
    // Only after switching pages does the image show the settings page.
    showSettingsPage();
    const PngOnFailure keep(image(), "");
    const auto button = hostwindowtest::hostBitmap(kBitmapButton, 2);
    const auto menu = hostwindowtest::hostBitmap(kBitmapMenu, 1);

    // Back takes the same rect as Settings on the main page, per the kControls table.
    EXPECT_TRUE(rimMatches(image(), {335, 10, 445, 31}, ImageAt{button, 335, 10})); // Back
    // Menu 17 at (200, 85) with the chosen action centred over it.
    const PixelRect whenAdded{200, 85, 350, 106};
    // The menu's rect is {200, 5, 350, 26} inside the group, which starts at y 80, so it draws at
    // window y 85.
    EXPECT_TRUE(rimMatches(image(), whenAdded, ImageAt{menu, 200, 85}));
    const PixelRect action = boxOfDifferences(image(), whenAdded, ImageAt{menu, 200, 85});
    // 275 is the middle of 200..350; the chosen entry, "Do Nothing", is centred over the menu.
    EXPECT_NEAR(action.centreX(), 275, 1.5) << action;
    EXPECT_NEAR(action.width(), textWidth("Do Nothing"), 3) << action;
    // Nothing of the source rows: not the Reveal button right of the menu, not the path.
    EXPECT_EQ(countNotBlack(image(), {352, 80, 454, 145}), 0);
    // Below the menu, rows 107..145 cover the source path row, which must not show through.
    EXPECT_EQ(countNotBlack(image(), {0, 107, 454, 145}), 0);
    // "When file is added:" left aligned at x 50.
    const PixelRect label = pixelprobe::inkBox(image(), {40, 85, 199, 106}, kBlack, 2);
    EXPECT_NEAR(label.left, 50, 2) << label;
}

TEST_F(MainWindowFixture, SettingsPageInWatchModeShowsTheSourceRows)
{
    showSettingsPage();
    // What the watch switch does to the page.
    views.whenAddedGroup->setVisible(false);
    views.sameAsSourceLabel->setVisible(false);
    views.findControl(kTagSameAsSource)->setVisible(false);
    views.findControl(kTagWatchMode)->setValue(1.0f);
    // Invalidating the switch makes the next draw repaint it with its new value.
    views.findControl(kTagWatchMode)->invalid();
    // Taken after the changes above, so a failure keeps the image that includes them.
    const PngOnFailure keep(image(), "");
    const auto button = hostwindowtest::hostBitmap(kBitmapButton, 2);
    const auto toggle = hostwindowtest::hostBitmap(kBitmapSwitch, 2);

    // Both source-row buttons use the plain button bitmap at their table rects.
    EXPECT_TRUE(rimMatches(image(), {200, 85, 310, 106}, ImageAt{button, 200, 85}));  // Choose
    EXPECT_TRUE(rimMatches(image(), {320, 85, 430, 106}, ImageAt{button, 320, 85}));  // Reveal in Explorer
    const PixelRect reveal = boxOfDifferences(image(), {320, 85, 430, 106}, ImageAt{button, 320, 85});
    // The differing ink is the "Reveal in Explorer" label, within 3 pixels of its measured width.
    EXPECT_NEAR(reveal.width(), textWidth("Reveal in Explorer"), 3) << reveal;
    // The "Source Folder:" label's ink must start near x 30.
    EXPECT_NEAR(pixelprobe::inkBox(image(), {25, 85, 199, 106}, kBlack, 2).left, 30, 2); // "Source Folder:"
    // The path from x 50, in its grey: no brighter than (150, 150, 150).
    const PixelRect path = pixelprobe::inkBox(image(), {40, 111, 430, 132}, kBlack, 2);
    EXPECT_NEAR(path.left, 50, 2) << path;
    // "Dummy text" is the initial text of every path label, as StateAtCreation asserts.
    EXPECT_NEAR(path.width(), textWidth("Dummy text"), 3) << path;
    // The brightest channel of the path text must be near its colour's red, within 12 for
    // anti-aliasing.
    EXPECT_NEAR(brightest(image(), path), kPathTextColor.red, 12);
    // The switch shows its "on" image.
    const ImageAt on{toggle, 320, 52 - 17};
    EXPECT_TRUE(rimMatches(image(), {320, 52, 337, 69}, on));
    // The same-as-source row is gone.
    EXPECT_EQ(countNotBlack(image(), {40, 197, 454, 219}), 0);
}

TEST_F(MainWindowFixture, TheViewsLieInTheirDrawingOrder)
{
    // The frame has one child, and every view lies in the drop container.
    ASSERT_EQ(views.frame->getNbViews(), 1u);
    EXPECT_EQ(views.frame->getView(0), views.dropContainer);
    const std::size_t count = views.dropContainer->getNbViews();
    // The group and the main strip are the last two children, so they draw over the settings rows;
    // the strip is last of all.
    EXPECT_EQ(views.dropContainer->getView(count - 2), views.whenAddedGroup);
    EXPECT_EQ(views.dropContainer->getView(count - 1), views.mainStrip);
    // The strip spans y 0..75 and the group y 80..145.
    EXPECT_EQ(views.mainStrip->getViewSize(), CRect(0, 0, 454, 75));
    EXPECT_EQ(views.whenAddedGroup->getViewSize(), CRect(0, 80, 454, 145));
    EXPECT_EQ(views.dropContainer->getViewSize(), kWindowRect);

    // The group: its label, the menu, then the text over the menu.
    ASSERT_EQ(views.whenAddedGroup->getNbViews(), 3u);
    const auto* label = dynamic_cast<mivokit::CTextLabel*>(views.whenAddedGroup->getView(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "When file is added:");
    // The label's rect is relative to the group; its window position is therefore (50, 85).
    EXPECT_EQ(label->getViewSize(), CRect(50, 5, 250, 26));
    EXPECT_EQ(views.whenAddedGroup->getView(1), views.findControl(kTagWhenAdded));
    EXPECT_EQ(views.whenAddedGroup->getView(2), views.whenAddedText);

    // The settings page lies in the drop container in its table's order, the group's place left
    // out: Back, two labels, the watch switch, then the source row.
    EXPECT_EQ(views.dropContainer->getView(0), views.findControl(kTagBack));
    EXPECT_EQ(views.dropContainer->getView(3), views.findControl(kTagWatchMode));
    // Index 4 comes between the switch and the source path text.
    EXPECT_EQ(views.dropContainer->getView(5), views.sourcePathText);
}

TEST_F(MainWindowFixture, MenusOfferTheirEntriesInTheSharedFont)
{
    auto* whenAdded = dynamic_cast<mivokit::COptionMenu*>(views.findControl(kTagWhenAdded));
    auto* ifExists = dynamic_cast<mivokit::COptionMenu*>(views.findControl(kTagIfFileExists));
    ASSERT_NE(whenAdded, nullptr);
    ASSERT_NE(ifExists, nullptr);
    ASSERT_EQ(whenAdded->getNbEntries(), 3);
    EXPECT_EQ(whenAdded->getEntry(0)->getTitle(), "Do Nothing");
    EXPECT_EQ(whenAdded->getEntry(1)->getTitle(), "Analyze");
    // The doubled ampersand is the menu's escape for a literal "&", as the display title shows.
    EXPECT_EQ(whenAdded->getEntry(2)->getTitle(), "Analyze && Process");
    EXPECT_EQ(whenAdded->getEntry(2)->getDisplayTitle(), "Analyze & Process");
    EXPECT_EQ(whenAdded->getStyle(), 520);
    ASSERT_EQ(ifExists->getNbEntries(), 3);
    EXPECT_EQ(ifExists->getEntry(0)->getTitle(), "Overwrite");
    EXPECT_EQ(ifExists->getEntry(1)->getTitle(), "Rename");
    EXPECT_EQ(ifExists->getEntry(2)->getTitle(), "Abort");
    EXPECT_EQ(ifExists->getStyle(), 512);
    // Both menus must share the views' single font object, the text colour and both menu bitmaps.
    for (const mivokit::COptionMenu* menu : {whenAdded, ifExists}) {
        EXPECT_EQ(menu->getFont(), views.font);
        EXPECT_EQ(menu->getFontColor(), kTextColor);
        EXPECT_EQ(menu->getBackground()->getResourceId(), kBitmapMenu);
        EXPECT_EQ(menu->getBackgroundWhenClicked()->getResourceId(), kBitmapMenuClicked);
    }
    EXPECT_EQ(views.font->getName(), "Arial");
    // Arial 11 here is also what textWidth measures with.
    EXPECT_EQ(views.font->getSize(), 11);
}

TEST_F(MainWindowFixture, AClickOnTheWhenAddedTextReachesTheMenuUnderIt)
{
    showSettingsPage();
    // (275, 95) is the middle of the menu's window rect {200, 85, 350, 106}, where whenAddedText
    // lies over it, so the click must pass through the text to the menu.
    platform().click({275, 95});
    ASSERT_TRUE(platform().isPopupOpen());
    auto* whenAdded = dynamic_cast<mivokit::COptionMenu*>(views.findControl(kTagWhenAdded));
    // Entry 2 is "Analyze && Process".
    const CRect entry = whenAdded->getPopupEntryRect(2);
    platform().popupClick(entry.getCenter());
    ASSERT_FALSE(listener.changes.empty());
    EXPECT_EQ(listener.changes.back().first, kTagWhenAdded);
    // With 3 entries, index 2 normalises to 2 / (3 - 1) = 1.0.
    EXPECT_EQ(whenAdded->getValueNormalized(), 1.0f);
}

TEST_F(MainWindowFixture, StateAtCreation)
{
    const auto* analyze = views.findButton(kTagAnalyze);
    const auto* analyzeAndProcess = views.findButton(kTagAnalyzeAndProcess);
    EXPECT_FALSE(analyze->isEnabled());
    // Analyze is both disabled and deaf to the mouse at creation.
    EXPECT_FALSE(analyze->getMouseEnabled());
    EXPECT_FALSE(analyzeAndProcess->isEnabled());
    EXPECT_FALSE(views.findButton(kTagStartWatching)->isVisible());
    EXPECT_FALSE(views.findButton(kTagAbort)->isVisible());
    EXPECT_FALSE(views.watchingLabel->isVisible());
    EXPECT_TRUE(views.findButton(kTagChooseFiles)->isEnabled());
    EXPECT_TRUE(views.findButton(kTagSettings)->isEnabled());

    const auto* fileInfo = dynamic_cast<mivokit::CTextEdit*>(views.findControl(kTagFileInfo));
    ASSERT_NE(fileInfo, nullptr);
    // It takes clicks: a message too long for it opens whole in a box.
    EXPECT_TRUE(fileInfo->getMouseEnabled());
    EXPECT_EQ(fileInfo->getText(), "");
    EXPECT_EQ(fileInfo->getFont(), views.font);
    // The text is inset 4 pixels horizontally and 0 vertically.
    EXPECT_EQ(fileInfo->getTextInset(), mivokit::CPoint(4, 0));

    EXPECT_EQ(views.watchingLabel->getText(), "Watching ...");
    EXPECT_TRUE(views.watchingLabel->getTransparency());
    // The label's italic font is a font of its own; the next check shows the shared one stays
    // upright.
    EXPECT_TRUE(views.watchingLabel->getFont()->isItalic());
    EXPECT_EQ(views.watchingLabel->getFont()->getSize(), 11);
    EXPECT_FALSE(views.font->isItalic()); // the shared font itself stays upright
    EXPECT_EQ(views.watchingLabel->getFontColor(), kWatchingTextColor);

    // All three path labels start with the same placeholder and the path colour.
    for (mivokit::CTextLabel* path : {views.sourcePathText, views.destPathText, views.tempPathText}) {
        EXPECT_EQ(path->getText(), "Dummy text");
        EXPECT_EQ(path->getFontColor(), kPathTextColor);
    }
    EXPECT_EQ(views.destLabel->getText(), "Destination Folder:");
    EXPECT_EQ(views.sameAsSourceLabel->getText(), "Same as source file location");
    EXPECT_EQ(views.deleteSourceLabel->getText(), "Delete source file when processed");
    EXPECT_EQ(views.deleteSourceLabel->getHoriAlign(), mivokit::TextAlign::Left);
    // Each label has a font of its own.
    EXPECT_NE(views.destLabel->getFont(), views.font);
    EXPECT_NE(views.destLabel->getFont(), views.sameAsSourceLabel->getFont());
}

namespace {

// Selects which kind-specific checks the switch in LiesAtItsPlaceWithItsBitmapAndText runs.
enum class Kind { PushButton, Switch, Menu, Field };

// The NamedCase base is set by the first braced value of each entry and gives mivotest::CaseName
// the test name.
struct ControlCase : mivotest::NamedCase {
    std::int32_t tag;
    Kind kind;
    CRect rect;
    // Null for every kind except PushButton.
    const char* text; // push buttons
    // 0 means no background is checked, as for the file-information field.
    std::int32_t bitmap;
};

// Lists every registered control once and also serves as the expected tag set below. Back shares
// Settings' rect, Start Watching shares Analyze's, and the When Added menu's rect is relative to
// its group.
const std::vector<ControlCase> kControls = {
    {{"Choose"}, kTagChooseFiles, Kind::PushButton, {220, 10, 330, 31}, "Choose", kBitmapButton},
    {{"Settings"}, kTagSettings, Kind::PushButton, {335, 10, 445, 31}, "Settings", kBitmapButton},
    {{"Analyze"}, kTagAnalyze, Kind::PushButton, {30, 40, 180, 61}, "Analyze", kBitmapWideButton},
    {{"AnalyzeAndProcess"}, kTagAnalyzeAndProcess, Kind::PushButton, {274, 40, 424, 61}, "Analyze & Process", kBitmapWideButton},
    {{"FileInfo"}, kTagFileInfo, Kind::Field, {10, 10, 215, 31}, nullptr, 0},
    {{"Abort"}, kTagAbort, Kind::PushButton, {192, 40, 263, 61}, "Abort", kBitmapAbortButton},
    {{"Back"}, kTagBack, Kind::PushButton, {335, 10, 445, 31}, "Back", kBitmapButton},
    {{"WatchMode"}, kTagWatchMode, Kind::Switch, {320, 52, 337, 69}, nullptr, kBitmapSwitch},
    {{"ChooseSource"}, kTagChooseSource, Kind::PushButton, {200, 85, 310, 106}, "Choose", kBitmapButton},
    {{"RevealSource"}, kTagRevealSource, Kind::PushButton, {320, 85, 430, 106}, "Reveal in Explorer", kBitmapButton},
    {{"ChooseDestination"}, kTagChooseDestination, Kind::PushButton, {200, 145, 310, 166}, "Choose", kBitmapButton},
    {{"RevealDestination"}, kTagRevealDestination, Kind::PushButton, {320, 145, 430, 166}, "Reveal in Explorer", kBitmapButton},
    {{"SameAsSource"}, kTagSameAsSource, Kind::Switch, {210, 199, 227, 216}, nullptr, kBitmapSwitch},
    {{"ChooseTemp"}, kTagChooseTemp, Kind::PushButton, {200, 225, 310, 246}, "Choose", kBitmapButton},
    {{"DeleteSource"}, kTagDeleteSource, Kind::Switch, {260, 318, 277, 335}, nullptr, kBitmapSwitch},
    {{"IfFileExists"}, kTagIfFileExists, Kind::Menu, {200, 285, 350, 306}, nullptr, kBitmapMenu},
    {{"WhenAdded"}, kTagWhenAdded, Kind::Menu, {200, 5, 350, 26}, nullptr, kBitmapMenu},
    {{"AlwaysOnTop"}, kTagAlwaysOnTop, Kind::Switch, {260, 422, 277, 439}, nullptr, kBitmapSwitch},
    {{"AddDescriptors"}, kTagAddDescriptors, Kind::Switch, {260, 344, 277, 361}, nullptr, kBitmapSwitch},
    {{"AddWarning"}, kTagAddWarning, Kind::Switch, {260, 370, 277, 387}, nullptr, kBitmapSwitch},
    {{"UpdateBwf"}, kTagUpdateBwf, Kind::Switch, {260, 396, 277, 413}, nullptr, kBitmapSwitch},
    {{"StartWatching"}, kTagStartWatching, Kind::PushButton, {30, 40, 180, 61}, "Start Watching", kBitmapWideButton},
};

class MainWindowControl : public MainWindowFixture, public testing::WithParamInterface<ControlCase> {};

} // namespace

// One instance per table row.
TEST_P(MainWindowControl, LiesAtItsPlaceWithItsBitmapAndText)
{
    const ControlCase& c = GetParam();
    mivokit::CControl* control = views.findControl(c.tag);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getTag(), c.tag);
    EXPECT_EQ(control->getViewSize(), c.rect);
    // Every control must report the fixture's listener.
    EXPECT_EQ(control->getListener(), &listener);
    if (c.bitmap != 0) {
        ASSERT_NE(control->getBackground(), nullptr);
        EXPECT_EQ(control->getBackground()->getResourceId(), c.bitmap);
        // The bitmap's width equals the control's width, which shows the bitmap loaded and was not
        // stretched.
        EXPECT_EQ(control->getBackground()->getWidth(), c.rect.getWidth()); // loaded, and as wide
    }
    switch (c.kind) {
    case Kind::PushButton: {
        // Push buttons must be CKickTextButton instances with the shared font and the text colour.
        auto* button = dynamic_cast<CKickTextButton*>(control);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getText(), c.text);
        EXPECT_EQ(button->getFont(), views.font);
        EXPECT_EQ(button->getFontColor(), kTextColor);
        break;
    }
    case Kind::Switch:
        ASSERT_NE(dynamic_cast<mivokit::COnOffButton*>(control), nullptr);
        // Switches take focus.
        EXPECT_TRUE(control->wantsFocus());
        break;
    case Kind::Menu:
        EXPECT_NE(dynamic_cast<mivokit::COptionMenu*>(control), nullptr);
        break;
    case Kind::Field:
        EXPECT_NE(dynamic_cast<mivokit::CTextEdit*>(control), nullptr);
        break;
    }
}

// Each instance is named from its NamedCase, so a failure names the control.
INSTANTIATE_TEST_SUITE_P(Tags, MainWindowControl, testing::ValuesIn(kControls), mivotest::CaseName());

TEST_F(MainWindowFixture, EveryControlIsRegisteredUnderItsTagAndNoOther)
{
    std::set<std::int32_t> expected;
    for (const ControlCase& c : kControls) {
        expected.insert(c.tag);
    }
    std::set<std::int32_t> registered;
    for (const auto& entry : views.controls) {
        registered.insert(entry.first);
    }
    // The registry holds exactly the table's tags: no tag is missing and none is extra.
    EXPECT_EQ(registered, expected);
    // Tags 14 and 18 appear nowhere in the table and must find nothing.
    EXPECT_EQ(views.findControl(14), nullptr);
    EXPECT_EQ(views.findControl(18), nullptr);
    // findButton returns only push buttons, so a switch's tag gives null.
    EXPECT_EQ(views.findButton(kTagWatchMode), nullptr); // a switch, not a push button
}

TEST_F(MainWindowFixture, RegisteringATagAgainGivesBackTheControlItHeld)
{
    auto* first = new CKickTextButton(CRect(0, 0, 10, 10), nullptr, 99, nullptr, "first");
    auto* second = new CKickTextButton(CRect(0, 0, 10, 10), nullptr, 99, nullptr, "second");
    // Registering adds a reference, so first goes from 1 to 2.
    views.registerControl(99, first);
    EXPECT_EQ(first->getReferenceCount(), 2);
    // Replacing the entry under tag 99 releases the control it held.
    views.registerControl(99, second);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(views.findControl(99), second);
    // Registering null removes the entry and releases second's reference, so it drops from 2 to 1.
    views.registerControl(99, nullptr);
    EXPECT_EQ(views.findControl(99), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1);
    // These calls drop the test's own references from new.
    first->forget();
    second->forget();
}

TEST_F(MainWindowFixture, AddLabelWithoutTextMakesNoLabel)
{
    const std::size_t before = views.dropContainer->getNbViews();
    // A null text gives no label and adds no child.
    EXPECT_EQ(views.addLabel(CRect(0, 0, 10, 10), nullptr), nullptr);
    EXPECT_EQ(views.dropContainer->getNbViews(), before);
}

TEST_F(MainWindowFixture, CloseReleasesTheTreeAndTheTreeCanOpenAgain)
{
    // open on views that are already open fails.
    EXPECT_FALSE(views.open(window.getHandle(), kWindowRect, state, &listener)); // already open
    views.close();
    EXPECT_FALSE(views.isOpen());
    // close drops the container pointer, the control registry and the platform frame.
    EXPECT_EQ(views.dropContainer, nullptr);
    EXPECT_TRUE(views.controls.empty());
    EXPECT_EQ(window.getPlatformFrame(), nullptr);
    // After close, addLabel has no container and returns null.
    EXPECT_EQ(views.addLabel(CRect(0, 0, 10, 10), "late"), nullptr);
    // The same views object opens again on the same window.
    ASSERT_TRUE(views.open(window.getHandle(), kWindowRect, state, &listener));
    EXPECT_NE(views.findButton(kTagChooseFiles), nullptr);
}

TEST(MainWindowViews, OpenFailsWithoutAWindowAndKeepsNothing)
{
    hostwindowtest::FakeEditorState state;
    AppEditorViews views;
    mivokit::OffscreenWindow window;
    mivokit::OffscreenWindow other;
    mivokit::CFrame* occupant = new mivokit::CFrame(CRect(0, 0, 10, 10));
    // This test asserts a second frame cannot open on an offscreen window, so the occupant makes
    // the views' open fail.
    ASSERT_TRUE(occupant->open(window.getHandle())); // one frame per offscreen window
    EXPECT_FALSE(views.open(window.getHandle(), hostwindowtest::kWindowRect, state, nullptr));
    EXPECT_FALSE(views.isOpen());
    // A failed open leaves no registered controls.
    EXPECT_TRUE(views.controls.empty());
    occupant->close();
    occupant->forget();
    // After the failure the same views object opens on a free window.
    EXPECT_TRUE(views.open(other.getHandle(), hostwindowtest::kWindowRect, state, nullptr));
}
