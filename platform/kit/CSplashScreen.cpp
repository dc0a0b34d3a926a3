/*
 * A control that, on a left press, shows another view as the frame's modal view. Its value reports
 * that state: the maximum while the view is shown, the minimum after it closes. It takes a
 * reference-owning hold on the splash view, released by forget in the destructor. When that view
 * is a control, the embedded ViewListener becomes its listener, so any value change of the view
 * closes the splash. session_ holds the frame's modal session, and 0 means there is none.
 */
#include "CSplashScreen.h"

#include <cassert>
#include <utility>

namespace mivokit {

void CSplashScreen::ViewListener::valueChanged(CControl* control)
{
    if (control == splash_.splashView_) {
        splash_.closeSplash();
    }
}

CSplashScreen::CSplashScreen(const CRect& size, IControlListener* listener, std::int32_t tag, CView* splashView)
    : CControl(size, listener, tag), splashView_(splashView)
{
    // The view must be outside any hierarchy when it is handed over.
    assert(splashView_ != nullptr && splashView_->getParentView() == nullptr);
    if (auto* control = dynamic_cast<CControl*>(splashView_)) {
        control->setListener(&viewListener_);
    }
}

CSplashScreen::~CSplashScreen()
{
    if (open_ && session_ != 0) {
        if (CFrame* frame = splashView_->getFrame()) {
            frame->endModalViewSession(session_);
        }
    }
    // The listener is cleared only if it is still this one, so a listener set later is left in
    // place.
    if (auto* control = dynamic_cast<CControl*>(splashView_); control != nullptr && control->getListener() == &viewListener_) {
        control->setListener(nullptr);
    }
    splashView_->forget();
}

bool CSplashScreen::openSplash()
{
    if (open_) {
        return false;
    }
    // In this branch session_ stays 0, so closeSplash will not end a session it did not begin.
    if (splashView_->getParentView() != nullptr) {
        // Already shown: that is only right when its owner made it the modal view.
        const CFrame* frame = splashView_->getFrame();
        if (frame == nullptr || frame->getModalView() != splashView_) {
            return false;
        }
    } else {
        CFrame* frame = getFrame();
        session_ = frame != nullptr ? frame->beginModalViewSession(splashView_) : 0;
        if (session_ == 0) {
            return false;
        }
    }
    open_ = true;
    setValue(getMax());
    invalid();
    return true;
}

void CSplashScreen::closeSplash()
{
    if (!open_) {
        return;
    }
    // The listener may give back the last reference to this splash screen.
    const SharedPointer<CSplashScreen> keepAlive(this);
    open_ = false;
    // session_ is cleared before the session ends, so a re-entrant close finds nothing left to
    // end.
    if (const auto session = std::exchange(session_, 0); session != 0) {
        if (CFrame* frame = splashView_->getFrame()) {
            frame->endModalViewSession(session);
        }
    }
    setValue(getMin());
    invalid();
    valueChanged();
}

MouseEventResult CSplashScreen::onMouseDown(const CPoint& /*where*/, const CButtonState& buttons)
{
    if (!buttons.has(kLButton)) {
        return kMouseEventNotHandled;
    }
    // The press counts as handled even when openSplash fails.
    openSplash();
    return kMouseDownHandledNoMoveOrUp;
}

} // namespace mivokit
