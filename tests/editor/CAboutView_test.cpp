/*
 * Tests CAboutView, the editor-sized view that paints black over all but the bottom 40 rows and
 * shows up to three pictures and a right-aligned version line. The AboutBox fixture opens an
 * editor-sized CFrame in an offscreen window, with the product container's bitmaps loaded. Each
 * test builds the view with makeAboutView and either adds it through showAboutView or hands it to
 * a splash screen. It then probes the window's cairo image pixel by pixel or checks the listener's
 * recorded calls. Parameterised suites cover each picture's place and each mouse button, and a
 * final test checks that newCopy carries every setting over.
 */
#include "CAboutView.h"

#include "EditorCommandTags.h"

#include "ControlTestSupport.h"
#include "EditorTestSupport.h"
#include "NamedCase.h"
#include "ViewTestSupport.h"

#include "CBitmap.h"
#include "CFrame.h"
#include "CSplashScreen.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using editortest::compositeOver;
using mivokit::CPoint;
using mivokit::CRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;

namespace {

constexpr int kEditorWidth = 454;
constexpr int kEditorHeight = 375;
constexpr Rgba kBlack{0, 0, 0, 255};
const Rgba kUnderneath = kittest::rgba(kittest::kBackgroundColour);

// Builds one entry in the form the tests compare with listener.calls: reportOf(27, "0") gives
// "value 27 = 0".
std::string reportOf(std::int32_t tag, const char* value)
{
    return "value " + std::to_string(tag) + " = " + value;
}

// An editor-sized frame in an offscreen window, with the product's bitmaps loaded.
class AboutBox : public testing::Test {
protected:
    // Members are built in declaration order, so the bitmaps are loaded and the window exists
    // before the frame opens in it.
    AboutBox()
    {
        frame->setBackgroundColor(kittest::kBackgroundColour);
        EXPECT_TRUE(frame->open(window.getHandle()));
    }
    // The body runs before any member is destroyed, so the frame is closed and forgotten while
    // window, listener and bitmaps all still exist; frame is a raw pointer, and member destruction
    // never deletes it.
    ~AboutBox() override
    {
        frame->close();
        frame->forget(); // the views go with the frame, before the bitmaps
    }

    // The about view as the editor opens it, over the whole frame.
    CAboutView* makeAboutView(bool withPictures = true)
    {
        // Without pictures, both picture arguments are null and no corner picture is set. With
        // them, 606 and 601 go to the constructor and 607 becomes the corner picture, matching the
        // getters the copy test checks.
        auto* view = new CAboutView(CRect(0, 0, kEditorWidth, kEditorHeight), &listener, "Version 1.4.0",
                                    withPictures ? bitmaps->findBitmap(606) : nullptr,
                                    withPictures ? bitmaps->findBitmap(601) : nullptr);
        if (withPictures) {
            view->setCornerPicture(bitmaps->findBitmap(607));
        }
        return view;
    }
    CAboutView* showAboutView(bool withPictures = true)
    {
        CAboutView* view = makeAboutView(withPictures);
        // The frame takes the view, which goes when the fixture forgets the frame.
        frame->addView(view);
        return view;
    }

    // The surface every pixel probe reads.
    cairo_surface_t* image() { return window.getPlatformFrame()->getImage(); }
    Rgba at(int x, int y) { return pixelprobe::pixelAt(image(), x, y); }

    std::unique_ptr<CSRVMivoGUIContainer> bitmaps = editortest::loadedProductContainer();
    mivokit::OffscreenWindow window;
    mivokit::CFrame* frame = new mivokit::CFrame(CRect(0, 0, kEditorWidth, kEditorHeight));
    kittest::RecordingListener listener;
};

TEST_F(AboutBox, BlackCoversAllButTheBottomFortyPixels)
{
    // With no pictures, only the black and the bottom strip are left to measure.
    showAboutView(false);
    PngOnFailure dump(image());
    const auto isBlack = [](const Rgba& c) { return c == kBlack; };
    const auto isUnderneath = [](const Rgba& c) { return c == kUnderneath; };
    // 335 = 375 - 40, so rows 0 to 334 must all be black: 454 x 335 pixels.
    EXPECT_EQ(pixelprobe::countPixels(image(), {0, 0, kEditorWidth, 335}, isBlack), kEditorWidth * 335);
    EXPECT_EQ(pixelprobe::countPixels(image(), {0, 335, kEditorWidth, kEditorHeight}, isUnderneath),
              kEditorWidth * 40)
        << "the strip and the about button stay visible";
    // This is the rectangle where the version text lies when pictures are shown; an empty box back
    // from inkBox against black means nothing was drawn there.
    EXPECT_EQ(pixelprobe::inkBox(image(), {73, 99, 383, 118}, kBlack), pixelprobe::PixelRect{})
        << "no version text without the picture above it";
}

struct PictureCase : mivotest::NamedCase {
    std::int32_t bitmapId;
    int left;
    int top;
};

class AboutPicture : public AboutBox, public testing::WithParamInterface<PictureCase> {};

TEST_P(AboutPicture, IsDrawnInItsOwnSizeAtItsPlaceOverBlack)
{
    const PictureCase& c = GetParam();
    showAboutView();
    PngOnFailure dump(image());
    const mivokit::CBitmap* picture = bitmaps->findBitmap(c.bitmapId);
    ASSERT_NE(picture, nullptr);
    cairo_surface_t* source = picture->getRepresentation(0).image;
    const int width = static_cast<int>(picture->getWidth());
    const int height = static_cast<int>(picture->getHeight());
    // Counts mismatches; the && lets ++wrong run only on a mismatch, and only the first five are
    // reported one by one, so a misplaced picture does not flood the log.
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A picture may carry alpha, so each source pixel is expected as blended over the
            // black behind it, within 1 per channel.
            const Rgba expected = compositeOver(pixelprobe::pixelAt(source, x, y), kBlack);
            if (!pixelprobe::near(at(c.left + x, c.top + y), expected, 1) && ++wrong <= 5) {
                ADD_FAILURE() << "picture pixel (" << x << ", " << y << "): " << at(c.left + x, c.top + y)
                              << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Black right round it.
    EXPECT_EQ(at(c.left - 1, c.top + height / 2), kBlack);
    EXPECT_EQ(at(c.left + width, c.top + height / 2), kBlack);
    EXPECT_EQ(at(c.left + width / 2, c.top - 1), kBlack);
    EXPECT_EQ(at(c.left + width / 2, c.top + height), kBlack);
}

INSTANTIATE_TEST_SUITE_P(CAboutView, AboutPicture,
                         testing::Values(PictureCase{{"TitleAt73And70"}, 606, 73, 70},
                                         // (454 - 307) x 0.5 = 73.5, whole part 73.
                                         PictureCase{{"CentrePictureCentredAtY130"}, 601, 73, 130},
                                         PictureCase{{"CornerPictureAt15And305"}, 607, 15, 305}),
                         mivotest::CaseName());

TEST_F(AboutBox, TheVersionTextIsRightAlignedBelowTheTitle)
{
    showAboutView();
    PngOnFailure dump(image());
    // Below the 19-pixel title plus 10 pixels, in a rectangle of the title's size.
    const pixelprobe::PixelRect textArea{73, 99, 383, 118};
    // With the title at y 70, the area's top is 70 + 19 + 10 = 99 and its bottom 99 + 19 = 118.
    // The search covers rows 90 to 130 across the full width for the text colour 200, 200, 200
    // within a tolerance of 40, so antialiased edges count and black does not.
    const pixelprobe::PixelRect ink = pixelprobe::colourBox(image(), {0, 90, kEditorWidth, 130}, {200, 200, 200, 255}, 40);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, textArea.left);
    EXPECT_GE(ink.top, textArea.top);
    EXPECT_LE(ink.bottom, textArea.bottom);
    EXPECT_LE(ink.right, textArea.right);
    // The right edge of the ink must reach within 2 pixels of the area's right edge, which a
    // left-aligned or centred line of this width would not.
    EXPECT_GE(ink.right, textArea.right - 2) << "right-aligned";
    EXPECT_GT(ink.width(), 60) << "\"Version 1.4.0\" in 12-pixel type";
    EXPECT_LT(ink.width(), 120);
}

TEST_F(AboutBox, CarriesTheAboutBoxTagOfItsBuildWithValueOneWhileShown)
{
    // The tag's number depends on MIVO_VALUE_INDEX_BASE: 27 when it is 0, 28 otherwise.
    EXPECT_EQ(kAboutBoxTag, MIVO_VALUE_INDEX_BASE == 0 ? 27 : 28);
    const CAboutView* view = showAboutView();
    EXPECT_EQ(view->getTag(), kAboutBoxTag);
    // A shown box holds value 1; the press tests check that a closing click drops it to 0.
    EXPECT_EQ(view->getValue(), 1.0f);
}

struct PressCase : mivotest::NamedCase {
    std::int32_t buttons;
    bool taken;
};

class AboutPress : public AboutBox, public testing::WithParamInterface<PressCase> {};

TEST_P(AboutPress, OnlyTheLeftButtonAloneClosesTheBox)
{
    const PressCase& c = GetParam();
    CAboutView* view = showAboutView();
    // (200, 200) lies inside the 454 x 375 view, so only the buttons decide the outcome.
    const mivokit::MouseEventResult result = view->onMouseDown(CPoint(200, 200), c.buttons);
    if (c.taken) {
        // A taken press asks for no move or up events, reports the tag with value 0 to the
        // listener exactly once and leaves the view at 0.
        EXPECT_EQ(result, mivokit::kMouseDownHandledNoMoveOrUp);
        EXPECT_EQ(listener.calls, (std::vector<std::string>{reportOf(kAboutBoxTag, "0")}));
        EXPECT_EQ(view->getValue(), 0.0f);
    } else {
        EXPECT_EQ(result, mivokit::kMouseEventNotHandled);
        EXPECT_TRUE(listener.calls.empty());
        EXPECT_EQ(view->getValue(), 1.0f);
    }
}

// Modifier keys and the double-click flag do not stop a left press, but any other button does,
// whether alone or together with the left one.
INSTANTIATE_TEST_SUITE_P(
    CAboutView, AboutPress,
    testing::Values(PressCase{{"Left"}, mivokit::kLButton, true},
                    PressCase{{"LeftWithModifierKeys"}, mivokit::kLButton | mivokit::kShift | mivokit::kControl, true},
                    PressCase{{"LeftDoubleClick"}, mivokit::kLButton | mivokit::kDoubleClick, true},
                    PressCase{{"Right"}, mivokit::kRButton, false},
                    PressCase{{"Middle"}, mivokit::kMButton, false},
                    PressCase{{"LeftAndRightTogether"}, mivokit::kLButton | mivokit::kRButton, false},
                    PressCase{{"FifthButton"}, mivokit::kButton5, false}),
    mivotest::CaseName());

// The editor's road: the about view inside a splash screen that carries the about-box tag; the
// editor hears that tag with 0 and nothing else, so no parameter is set.
TEST_F(AboutBox, AClickClosesTheSplashScreenWhichReportsTheAboutBoxTagWithZero)
{
    // The view is not added to the frame here; the splash screen, itself only 1 x 1, shows it as
    // the frame's modal view.
    CAboutView* view = makeAboutView();
    auto* splash = new mivokit::CSplashScreen(CRect(0, 0, 1, 1), &listener, kAboutBoxTag, view);
    frame->addView(splash);
    ASSERT_TRUE(splash->openSplash());
    EXPECT_EQ(frame->getModalView(), view);

    // Clicks enter through the platform frame, so they reach the view by the frame's modal routing
    // rather than by a direct onMouseDown call.
    window.getPlatformFrame()->click(CPoint(200, 200), mivokit::kRButton);
    EXPECT_TRUE(splash->isOpen()) << "a right click leaves the box open";
    EXPECT_TRUE(listener.calls.empty());

    window.getPlatformFrame()->click(CPoint(200, 200), mivokit::kLButton);
    EXPECT_FALSE(splash->isOpen());
    EXPECT_EQ(frame->getModalView(), nullptr);
    // The view and the splash screen were both given the same listener, yet exactly one report
    // arrives.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{reportOf(kAboutBoxTag, "0")}));
}

TEST_F(AboutBox, ACopyShowsTheSameTextPicturesFontAndColour)
{
    CAboutView* view = showAboutView();
    // The copy is reference-counted, so the deleter calls forget() rather than delete;
    // dynamic_cast gives null if the copy is not a CAboutView, and the assert catches that.
    std::unique_ptr<CAboutView, void (*)(CAboutView*)> copy(dynamic_cast<CAboutView*>(view->newCopy()),
                                                           [](CAboutView* v) { v->forget(); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getVersionText(), "Version 1.4.0");
    EXPECT_EQ(copy->getFirstPicture(), bitmaps->findBitmap(606));
    EXPECT_EQ(copy->getCentrePicture(), bitmaps->findBitmap(601));
    EXPECT_EQ(copy->getCornerPicture(), bitmaps->findBitmap(607));
    // Pointers are compared, so the copy must share the view's font object rather than hold an
    // equal one.
    EXPECT_EQ(copy->getTitleFont(), view->getTitleFont());
    EXPECT_EQ(copy->getTitleFont()->getName(), "Arial");
    EXPECT_EQ(copy->getTitleFont()->getSize(), 12);
    EXPECT_TRUE(copy->getTitleFont()->isBold());
    EXPECT_EQ(copy->getTextColor(), mivokit::CColor(200, 200, 200, 255));
    EXPECT_EQ(copy->getTag(), kAboutBoxTag);
    EXPECT_EQ(copy->getListener(), &listener);
    EXPECT_EQ(copy->getViewSize(), view->getViewSize());
    EXPECT_EQ(bitmaps->findBitmap(606)->getReferenceCount(), 3) << "registry, view and copy";
}

} // namespace
