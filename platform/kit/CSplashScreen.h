// Shows another view (an about box) as the frame's modal view until that view asks to close.
#pragma once

#include "CControl.h"
#include "CFrame.h"
#include "IControlListener.h"

#include <cstdint>

namespace mivokit {

// Opening (openSplash, or a left press on the splash screen itself, which may lie anywhere in the
// tree) makes the splash view the modal view of the frame: the view takes every mouse event until
// the splash closes. When the splash view was already made the frame's modal view by its owner,
// opening leaves that session as it is.
//
// Closing (closeSplash, or the splash view's valueChanged when it is a control, such as a click on
// an about box) ends the session the splash screen began, sets the value to the minimum (0) and
// tells the listener valueChanged, so that the owner hears the splash screen's tag with 0 and can
// end a session of its own.
// GUI thread only.
class CSplashScreen : public CControl {
public:
    // Takes over the caller's reference to `splashView` (not null, not in a container). When it is
    // a control, the splash screen becomes its listener.
    CSplashScreen(const CRect& size, IControlListener* listener, std::int32_t tag, CView* splashView);
    ~CSplashScreen() override;
    CSplashScreen(const CSplashScreen&) = delete;
    CSplashScreen& operator=(const CSplashScreen&) = delete;
    // A splash screen cannot be copied (its view is shown once).
    CView* newCopy() const override { return nullptr; }

    CView* getSplashView() const noexcept { return splashView_; }
    bool isOpen() const noexcept { return open_; }

    // Opens the splash in the frame of the splash screen, or in the frame that already shows the
    // splash view as its modal view. Sets the value to the maximum; the listener is not told.
    // False, changing nothing, when already open or when there is no such frame.
    bool openSplash();
    // Closes the splash as described above; nothing when it is not open.
    void closeSplash();

    // A left press opens the splash (and asks for no moves or release).
    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;

private:
    // Hears the splash view's valueChanged.
    class ViewListener : public IControlListener {
    public:
        explicit ViewListener(CSplashScreen& splash) : splash_(splash) {}
        void valueChanged(CControl* control) override;

    private:
        CSplashScreen& splash_;
    };

    CView* splashView_; // one reference held
    ViewListener viewListener_{*this};
    // The modal session this splash screen began, or 0.
    CFrame::ModalViewSessionId session_ = 0;
    bool open_ = false;
};

} // namespace mivokit
