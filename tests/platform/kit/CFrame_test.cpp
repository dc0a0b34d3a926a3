/*
 * Checks a frame's modal view sessions, its key routing, deferred actions, cursor, zoom, resizing,
 * and opening and closing in a window. Most tests run on FrameFixture, which opens the frame in an
 * offscreen window. Through platform() they synthesise clicks, moves and keys, and through image()
 * and at() they read the drawn pixels back. Views are reference counted and released with forget,
 * so the tests balance every reference they create. Several tests install their own platform frame
 * factory and restore the previous one at the end, so later tests see the usual window system
 * again.
 */
#include "ViewTestSupport.h"

#include "PlatformFrameFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using kittest::FrameFixture;
using kittest::kBackground;
using kittest::KeyContainer;
using kittest::rgba;
using kittest::SolidView;
using mivokit::CColor;
using mivokit::CFrame;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CViewContainer;
using mivokit::VstKeyCode;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

// Three distinct colours let pixel checks tell the control, the modal background and the modal
// button apart.
constexpr CColor kControl(0, 160, 0);
constexpr CColor kModal(90, 90, 200);
constexpr CColor kModalButton(230, 200, 40);

// The control sits directly in the frame. The modal container is created but not added, so only a
// session attaches it. The button lies at modal-local (10,10)-(40,40), which is (110,20)-(140,50)
// in frame coordinates.
class ModalSession : public FrameFixture {
protected:
    ModalSession()
    {
        control = addSolid(CRect(10, 10, 60, 40), kControl);
        modal = new CViewContainer(CRect(100, 10, 190, 90));
        modal->setBackgroundColor(kModal);
        button = addSolid(CRect(10, 10, 40, 40), kModalButton, modal);
    }
    // Drops the creation reference the fixture keeps, which is the single reference the test
    // expects once the session has ended.
    ~ModalSession() override { modal->forget(); }

    SolidView* control;
    CViewContainer* modal;
    SolidView* button;
};

TEST_F(ModalSession, TheModalViewTakesClicksAwayFromTheControlsBelowUntilItsSessionEnds)
{
    // An id of 0 means the session was refused, as the container test further down shows.
    const CFrame::ModalViewSessionId id = frame->beginModalViewSession(modal);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(frame->getModalView(), modal);
    PngOnFailure dump(image());
    // (150,80) lies inside the modal rect (100..190, 10..90) but outside its button, so it shows
    // the modal background.
    EXPECT_TRUE(colourNear(at(150, 80), rgba(kModal), 0));

    platform().click(CPoint(30, 20)); // on the control, outside the modal view
    EXPECT_TRUE(control->downs.empty());
    // Frame point (120,30) is modal-local (20,20), inside the button's 10..40 square.
    platform().click(CPoint(120, 30)); // on the modal view's button
    EXPECT_EQ(button->downs.size(), 1u);

    // Neither id+1 nor 0 names an open session, so both calls return false and the modal view
    // stays.
    EXPECT_FALSE(frame->endModalViewSession(id + 1));
    EXPECT_FALSE(frame->endModalViewSession(0));
    EXPECT_EQ(frame->getModalView(), modal);
    platform().click(CPoint(30, 20));
    EXPECT_TRUE(control->downs.empty()) << "a wrong id changes nothing";

    EXPECT_TRUE(frame->endModalViewSession(id));
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(modal->getParentView(), nullptr);
    EXPECT_EQ(modal->getReferenceCount(), 1) << "the session's reference is given back";
    platform().click(CPoint(30, 20));
    EXPECT_EQ(control->downs.size(), 1u);
    // With the modal container detached, the frame background shows again where it was.
    EXPECT_TRUE(colourNear(at(150, 80), kBackground, 0));
    EXPECT_FALSE(frame->endModalViewSession(id)) << "a session ends once";
}

TEST_F(ModalSession, KeysGoToTheModalViewWhenTheFocusLiesOutsideIt)
{
    // Same rect as the fixture's modal, but the focus stays on the control, which lies outside it.
    auto* keyModal = new KeyContainer(CRect(100, 10, 190, 90));
    control->setWantsFocus(true);
    platform().click(CPoint(30, 20));
    ASSERT_EQ(frame->getFocusView(), control);
    const CFrame::ModalViewSessionId id = frame->beginModalViewSession(keyModal);

    // The three fields are the character, the virtual key and the modifiers, as the Escape codes
    // further down show.
    platform().keyDown({'a', 0, 0});
    EXPECT_TRUE(control->keys.empty());
    EXPECT_EQ(keyModal->keys.size(), 1u);
    frame->endModalViewSession(id);
    platform().keyDown({'b', 0, 0});
    EXPECT_EQ(control->keys.size(), 1u);
    keyModal->forget();
}

// Ending the outer session first leaves the inner view modal. The modal view is the latest session
// still open, not simply the top of a strict stack.
TEST_F(ModalSession, SessionsNestAndTheLatestViewIsModal)
{
    auto* second = new SolidView(CRect(0, 50, 50, 100), kModalButton);
    const auto first = frame->beginModalViewSession(modal);
    const auto inner = frame->beginModalViewSession(second);
    EXPECT_NE(first, inner);
    EXPECT_EQ(frame->getModalView(), second);
    EXPECT_TRUE(frame->endModalViewSession(first));
    EXPECT_EQ(frame->getModalView(), second);
    EXPECT_TRUE(frame->endModalViewSession(inner));
    EXPECT_EQ(frame->getModalView(), nullptr);
    second->forget();
}

TEST_F(ModalSession, AViewInAContainerCannotBecomeModal)
{
    // The control already has a parent, so the frame refuses it with 0, just as it refuses null.
    EXPECT_EQ(frame->beginModalViewSession(control), 0u);
    EXPECT_EQ(frame->beginModalViewSession(nullptr), 0u);
    EXPECT_EQ(frame->getModalView(), nullptr);
}

// Closes its modal session from its own mouse handler, like an about box: the frame gives back its
// reference inside the call, so only the dispatcher's hold keeps the view alive until it returns.
class ClosingView : public SolidView {
public:
    using SolidView::SolidView;
    mivokit::MouseEventResult onMouseDown(const CPoint& where, const mivokit::CButtonState& buttons) override
    {
        getFrame()->endModalViewSession(session);
        SolidView::onMouseDown(where, buttons); // touches the view after its session ended
        return mivokit::kMouseDownHandledNoMoveOrUp;
    }
    CFrame::ModalViewSessionId session = 0;
};

TEST_F(FrameFixture, AModalViewThatEndsItsOwnSessionOnAClickSurvivesTheCall)
{
    int destroyed = 0;
    // The counter handed to SolidView lets the test see when the box is destroyed.
    auto* box = new ClosingView(CRect(0, 0, 200, 100), kModal, &destroyed);
    box->session = frame->beginModalViewSession(box);
    box->forget(); // the frame's session holds the only reference now
    platform().click(CPoint(50, 50));
    // The box is gone once the click returns and is not reached after that, and the frame holds no
    // views.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 0u);
}

// Defers an action from its mouse handler, as an option menu defers its popup.
class DeferringView : public SolidView {
public:
    // runs_ points at the test's counter, which the first deferred action increments.
    DeferringView(int* runs) : SolidView(CRect(0, 0, 100, 100), kControl), runs_(runs) {}
    mivokit::MouseEventResult onMouseDown(const CPoint&, const mivokit::CButtonState&) override
    {
        // The first action queues a third one while the queue is being run. The expected order
        // puts it after "second", so actions queued during the run go to the back of the queue.
        getFrame()->doAfterEventProcessing([this] {
            ++*runs_;
            order.push_back("first");
            getFrame()->doAfterEventProcessing([this] { order.push_back("queued by first"); });
        });
        getFrame()->doAfterEventProcessing([this] { order.push_back("second"); });
        // A snapshot of 0 here shows that no deferred action ran inside the handler itself.
        runsSeenInHandler = *runs_;
        return mivokit::kMouseEventHandled;
    }
    int runsSeenInHandler = -1;
    std::vector<std::string> order;

private:
    int* runs_;
};

TEST_F(FrameFixture, ADeferredActionRunsAfterTheHandlerReturnsExactlyOnce)
{
    int runs = 0;
    auto* view = new DeferringView(&runs);
    frame->addView(view);
    platform().mouseDown(CPoint(10, 10));
    EXPECT_EQ(view->runsSeenInHandler, 0);
    EXPECT_EQ(runs, 1);
    // Later moves, the release and a key press must not run the actions again, so runs stays 1.
    platform().mouseMoved(CPoint(20, 20), mivokit::kLButton);
    platform().mouseUp(CPoint(20, 20));
    platform().keyDown({'x', 0, 0});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(view->order, (std::vector<std::string>{"first", "second", "queued by first"}));
}

TEST_F(FrameFixture, ADeferredActionOutsideEventHandlingRunsAtOnce)
{
    int runs = 0;
    // With no event being handled, the action runs before doAfterEventProcessing returns.
    frame->doAfterEventProcessing([&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(frame->inEventProcessing());
}

// buttonAnswer and containerAnswer become each view's keyResult. The cases expect keyDown to
// return 1 when a view took the key and -1 when none did.
struct KeyCase {
    std::string name;
    bool focusOnButton;
    std::int32_t buttonAnswer;
    std::int32_t containerAnswer;
    std::int32_t expectedResult;
    int expectedButtonKeys;
    int expectedContainerKeys;
};

class KeyRouting : public FrameFixture, public testing::WithParamInterface<KeyCase> {};

// A button inside a container that acts on keys itself (as the drop container turns Escape into
// an abort request): the key goes to the focus view, then to the containers around it.
TEST_P(KeyRouting, AKeyGoesToTheFocusViewThenToItsContainers)
{
    const KeyCase& c = GetParam();
    auto* container = new KeyContainer(CRect(0, 0, 200, 100));
    container->keyResult = c.containerAnswer;
    frame->addView(container);
    SolidView* button = addSolid(CRect(10, 10, 50, 50), kControl, container);
    button->keyResult = c.buttonAnswer;
    button->setWantsFocus(true);
    // Without this click no view holds the focus, and the cases show that then neither the button
    // nor its container sees the key.
    if (c.focusOnButton) {
        platform().click(CPoint(20, 20)); // a click gives the focus to a view that wants it
        ASSERT_EQ(frame->getFocusView(), button);
    }
    const VstKeyCode escape{0, mivokit::VKEY_ESCAPE, 0};
    EXPECT_EQ(platform().keyDown(escape), c.expectedResult);
    EXPECT_EQ(static_cast<int>(button->keys.size()), c.expectedButtonKeys);
    EXPECT_EQ(static_cast<int>(container->keys.size()), c.expectedContainerKeys);
}

INSTANTIATE_TEST_SUITE_P(
    CFrame, KeyRouting,
    testing::Values(KeyCase{"FocusViewTakesIt", true, mivokit::kKeyHandled, mivokit::kKeyHandled, 1, 1, 0},
                    KeyCase{"ContainerTakesWhatTheFocusViewLeaves", true, mivokit::kKeyNotHandled,
                            mivokit::kKeyHandled, 1, 1, 1},
                    KeyCase{"NobodyTakesIt", true, mivokit::kKeyNotHandled, mivokit::kKeyNotHandled, -1, 1, 1},
                    KeyCase{"WithoutFocusNoViewSeesIt", false, mivokit::kKeyHandled, mivokit::kKeyHandled, -1, 0, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A frame that hands the keys no view took to the window it lies in, as a plug-in frame inside a
// host's window does.
class ForwardingFrame : public CFrame {
public:
    using CFrame::CFrame;
    // Routes the key the usual way first. Only a key no view took, with a platform frame present,
    // is posted to the parent window, and the result reports whether posting succeeded.
    std::int32_t platformOnKeyDown(const VstKeyCode& key) override
    {
        const std::int32_t result = CFrame::platformOnKeyDown(key);
        if (result != mivokit::kKeyHandled && getPlatformFrame() != nullptr) {
            return getPlatformFrame()->postKeyToParent(key) ? mivokit::kKeyHandled : mivokit::kKeyNotHandled;
        }
        return result;
    }
};

TEST(CFrame, ASubclassCanHandUnusedKeysToTheParentWindow)
{
    mivokit::OffscreenWindow window;
    auto* frame = new ForwardingFrame(CRect(0, 0, 100, 100));
    ASSERT_TRUE(frame->open(window.getHandle()));
    auto* taker = new SolidView(CRect(0, 0, 10, 10), kControl);
    taker->setWantsFocus(true);
    taker->keyResult = mivokit::kKeyHandled;
    frame->addView(taker);
    const VstKeyCode letter{'q', 0, 0};
    // With no focus view, shift+Escape goes unhandled by the views and is posted. The letter
    // arrives after the focus is set, is taken by taker and is not posted.
    const VstKeyCode escape{0, mivokit::VKEY_ESCAPE, mivokit::MODIFIER_SHIFT};

    EXPECT_EQ(window.getPlatformFrame()->keyDown(escape), mivokit::kKeyHandled);
    frame->setFocusView(taker);
    EXPECT_EQ(window.getPlatformFrame()->keyDown(letter), mivokit::kKeyHandled);
    EXPECT_EQ(window.getPostedKeys(), std::vector<VstKeyCode>{escape});
    EXPECT_EQ(taker->keys, std::vector<VstKeyCode>{letter});
    frame->forget();
}

TEST_F(FrameFixture, TheCursorReachesThePlatform)
{
    // The cursor is held by the frame and also passed to the platform window, and both report it.
    frame->setCursor(mivokit::CCursorType::NotAllowed);
    EXPECT_EQ(platform().getCursor(), mivokit::CCursorType::NotAllowed);
    EXPECT_EQ(frame->getCursor(), mivokit::CCursorType::NotAllowed);
    frame->setCursor(mivokit::CCursorType::Default);
    EXPECT_EQ(platform().getCursor(), mivokit::CCursorType::Default);
}

// At zoom 2 the 200x100 frame becomes 400x200. The view at 10..20 is drawn at device pixels
// 20..40, and a click at device (30,30) arrives in kit coordinates as (15,15). Zoom values of 0,
// negative, NaN or infinite are refused and leave the zoom at 2.
TEST_F(FrameFixture, ZoomScalesTheWindowTheDrawingAndThePointer)
{
    SolidView* view = addSolid(CRect(10, 10, 20, 20), kControl);
    ASSERT_TRUE(frame->setZoom(2.0));
    EXPECT_EQ(frame->getZoom(), 2.0);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 400, 200));
    EXPECT_EQ(platform().getSize(), CRect(0, 0, 400, 200));
    PngOnFailure dump(image());
    EXPECT_EQ(pixelprobe::inkBox(image(), {0, 0, 400, 200}, kBackground), (pixelprobe::PixelRect{20, 20, 40, 40}));

    platform().click(CPoint(30, 30));
    ASSERT_EQ(view->downs.size(), 1u);
    EXPECT_EQ(view->downs[0], CPoint(15, 15));

    for (double refused : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(frame->setZoom(refused)) << refused;
    }
    EXPECT_EQ(frame->getZoom(), 2.0);
    ASSERT_TRUE(frame->setZoom(1.0));
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 200, 100));
}

// At a fractional zoom a view's redraw covers the device pixels it touches, and the frame draws
// exactly those again: a pixel next to them that lies in the same kit pixel keeps its colour instead
// of getting a translucent view blended over it a second time.
TEST_F(FrameFixture, ARedrawAtAFractionalZoomPaintsOnlyTheDevicePixelsAskedFor)
{
    // At zoom 1.5 device pixel 15 maps to kit pixel 15 / 1.5 = 10. The small view spans kit
    // 11..12, which is device 16.5..18. Redrawing it must repaint only device pixels 16 and 17, so
    // pixel 15 keeps its single blend of alpha 220 over the transparent frame.
    frame->setTransparency(true); // nothing opaque under the overlay: a second blend would show
    ASSERT_TRUE(frame->setZoom(1.5));
    auto* overlay = new CViewContainer(CRect(0, 0, 200, 100));
    overlay->setBackgroundColor(CColor(150, 150, 150, 220));
    frame->addView(overlay);
    SolidView* small = addSolid(CRect(11, 11, 12, 12), kControl, overlay); // device 16.5 to 18
    PngOnFailure dump(image());
    const pixelprobe::Rgba before = at(15, 15); // in kit pixel 10, as device pixel 16 is
    EXPECT_EQ(before.a, 220);
    small->invalid();
    EXPECT_EQ(at(15, 15), before);
}

TEST_F(FrameFixture, SetSizeResizesTheWindow)
{
    // The frame, the window and the drawing image all take the new size. A negative width and a
    // huge width are refused and leave the size at 300x50.
    EXPECT_TRUE(frame->setSize(300, 50));
    EXPECT_EQ(platform().getSize(), CRect(0, 0, 300, 50));
    EXPECT_EQ(cairo_image_surface_get_width(image()), 300);
    EXPECT_FALSE(frame->setSize(-1, 50));
    EXPECT_FALSE(frame->setSize(100000, 50)) << "larger than any image";
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 300, 50));
}

// open fails for a foreign handle when no window system is installed, for null, for a frame
// already open, and for a second frame on an occupied window. close frees the window for the
// second frame and clears the ticks and the timer service.
TEST(CFrame, OpensOnlyInAWindowItCanUseAndOnlyOnce)
{
    mivokit::OffscreenWindow window;
    auto* frame = new CFrame(CRect(0, 0, 50, 50));
    auto* second = new CFrame(CRect(0, 0, 50, 50));
    // An X11 window id, with no window system installed in this test.
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(std::uintptr_t{0x3e00007})));
    EXPECT_FALSE(frame->open(nullptr));
    EXPECT_TRUE(frame->open(window.getHandle()));
    EXPECT_FALSE(frame->open(window.getHandle())) << "already open";
    EXPECT_FALSE(second->open(window.getHandle())) << "the window holds a frame";
    EXPECT_EQ(frame->getTicks(), 1000u);
    EXPECT_NE(frame->getTimerService(), nullptr);
    EXPECT_NE(frame->getPopupPresenter(), nullptr);

    frame->close();
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(window.getPlatformFrame(), nullptr);
    EXPECT_EQ(frame->getTicks(), 0u);
    EXPECT_EQ(frame->getTimerService(), nullptr);
    EXPECT_TRUE(second->open(window.getHandle()));
    frame->forget();
    second->forget();
}

TEST_F(FrameFixture, ClosingDropsAPressInProgress)
{
    auto* panel = new CViewContainer(CRect(0, 0, 100, 100));
    frame->addView(panel);
    SolidView* view = addSolid(CRect(10, 10, 50, 50), kControl, panel);
    platform().mouseDown(CPoint(20, 20));
    // Closing ends the press, so after reopening, the move and the release no longer reach the
    // pressed view.
    frame->close();
    ASSERT_TRUE(frame->open(window.getHandle()));
    platform().mouseMoved(CPoint(80, 80), mivokit::kLButton);
    platform().mouseUp(CPoint(80, 80));
    EXPECT_TRUE(view->moves.empty()) << "the press ended with the window";
    EXPECT_TRUE(view->ups.empty());
}

// Checks that the foreign handle reaches the factory unchanged, and returns null so that open
// fails.
std::unique_ptr<mivokit::IPlatformFrame> openNothing(mivokit::IPlatformFrameCallback&, const CRect&, void* parent)
{
    EXPECT_EQ(parent, reinterpret_cast<void*>(std::uintptr_t{0x3e00007}));
    return nullptr;
}

TEST(CFrame, OtherParentHandlesGoToTheInstalledWindowSystem)
{
    // setPlatformFrameFactory hands back the factory it replaces, which is restored at the end.
    const mivokit::PlatformFrameFactory previous = mivokit::setPlatformFrameFactory(openNothing);
    auto* frame = new CFrame(CRect(0, 0, 50, 50));
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(std::uintptr_t{0x3e00007})));
    mivokit::OffscreenWindow window;
    EXPECT_TRUE(frame->open(window.getHandle())) << "an offscreen handle never reaches the factory";
    frame->forget();
    mivokit::setPlatformFrameFactory(previous);
}

TEST_F(FrameFixture, TheKeyChoiceIsKeptAcrossCloseAndOpen)
{
    // The choice is kept in the frame and given again to the new platform frame on each open.
    EXPECT_FALSE(platform().takesKeys()) << "a frame takes no keys unless asked";
    frame->setTakesKeys(true);
    EXPECT_TRUE(platform().takesKeys());
    frame->close();
    ASSERT_TRUE(frame->open(window.getHandle()));
    EXPECT_TRUE(platform().takesKeys());
}

// A window system whose window goes away while it is pumped, as when its connection breaks.
class VanishingPlatformFrame final : public mivokit::IPlatformFrame {
public:
    explicit VanishingPlatformFrame(mivokit::IPlatformFrameCallback& frame, int* deleted) : frame_(frame), deleted_(deleted)
    {
    }
    ~VanishingPlatformFrame() override { ++*deleted_; }
    void invalidRect(const CRect&) override {}
    void setMouseCursor(mivokit::CCursorType) override {}
    mivokit::TickCount getTicks() const override { return 0; }
    mivokit::ITimerService* getTimerService() override { return nullptr; }
    mivokit::IPopupPresenter* getPopupPresenter() override { return nullptr; }
    bool postKeyToParent(const VstKeyCode&) override { return false; }
    bool setSize(const CRect&) override { return true; }
    CRect getSize() const override { return {}; }
    void setTakesKeys(bool) override {}
    void pump() override { frame_.platformOnWindowLost(); }

private:
    mivokit::IPlatformFrameCallback& frame_;
    int* deleted_;
};

// openVanishing captures nothing, so the count it hands out lives at namespace scope; the test
// resets it before use.
int vanishedFrames = 0;

std::unique_ptr<mivokit::IPlatformFrame> openVanishing(mivokit::IPlatformFrameCallback& frame, const CRect&, void*)
{
    return std::make_unique<VanishingPlatformFrame>(frame, &vanishedFrames);
}

TEST(CFrame, AWindowLostWhilePumpedClosesTheFrameAndKeepsItsViews)
{
    const mivokit::PlatformFrameFactory previous = mivokit::setPlatformFrameFactory(openVanishing);
    vanishedFrames = 0;
    auto* frame = new CFrame(CRect(0, 0, 50, 50));
    auto* view = new SolidView(CRect(0, 0, 10, 10), kControl);
    frame->addView(view);
    ASSERT_TRUE(frame->open(reinterpret_cast<void*>(std::uintptr_t{0x3e00007})));
    // Losing the window closes the frame and deletes its platform frame (count 1). A second pump
    // on the closed frame does nothing.
    frame->pump();
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(vanishedFrames, 1);
    EXPECT_TRUE(frame->isChild(view, false)) << "only the window went; the views stay";
    frame->pump(); // closed: nothing happens
    mivokit::OffscreenWindow window;
    EXPECT_TRUE(frame->open(window.getHandle())) << "a closed frame opens again";
    frame->forget();
    mivokit::setPlatformFrameFactory(previous);
}

#ifndef NDEBUG
// Views belong to the GUI thread: a worker that asks a view in a frame to redraw fails at once.
TEST(CFrameDeathTest, AWorkerThreadThatRedrawsAViewInAFrameFails)
{
    // The threadsafe style runs the death statement in a freshly started child process, which
    // suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must die with a message matching "GUI thread" when a worker thread asks a view
    // inside an open frame to redraw.
    EXPECT_DEATH(
        {
            mivokit::OffscreenWindow window;
            auto* frame = new CFrame(CRect(0, 0, 50, 50));
            frame->open(window.getHandle());
            auto* view = new SolidView(CRect(0, 0, 10, 10), kControl);
            frame->addView(view);
            std::thread worker([view] { view->invalid(); });
            worker.join();
        },
        "GUI thread");
}

TEST(CFrameDeathTest, AWorkerThreadThatDrawsAFrameFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Same check, with the worker painting the platform frame directly.
    EXPECT_DEATH(
        {
            mivokit::OffscreenWindow window;
            auto* frame = new CFrame(CRect(0, 0, 50, 50));
            frame->open(window.getHandle());
            std::thread worker([&window] { window.getPlatformFrame()->paint(); });
            worker.join();
        },
        "GUI thread");
}
#endif

} // namespace
