/*
 * Passes show, enable and always-on-top requests to XcbMainWindow. On the GUI thread a call first
 * applies what other threads left and then acts at once. From any other thread it only stores the
 * latest value under the mutex. applyPending empties those stored values under the lock and calls
 * the window after releasing it.
 */
#include "XcbWindowsController.h"

#include "XcbMainWindow.h"

XcbWindowsController::XcbWindowsController(XcbMainWindow& window)
    : window_(window), guiThread_(std::this_thread::get_id())
{
}

void XcbWindowsController::showPluginWindow(bool show)
{
    if (onGuiThread()) {
        // Applying older requests first means a stored value cannot later overwrite this newer
        // call.
        applyPending();
        window_.setEditorShown(show);
        return;
    }
    std::lock_guard lock(mutex_);
    shown_ = show;
}

void XcbWindowsController::enablePluginWindow(bool enable)
{
    if (onGuiThread()) {
        applyPending();
        window_.setEditorEnabled(enable);
        return;
    }
    std::lock_guard lock(mutex_);
    enabled_ = enable;
}

void XcbWindowsController::setAlwaysOnTop(bool on)
{
    if (onGuiThread()) {
        applyPending();
        window_.setAlwaysOnTop(on);
        return;
    }
    std::lock_guard lock(mutex_);
    onTop_ = on;
}

void XcbWindowsController::applyPending()
{
    std::optional<bool> shown;
    std::optional<bool> enabled;
    std::optional<bool> onTop;
    {
        std::lock_guard lock(mutex_);
        // Swapping leaves each member empty, so a stored request acts once.
        shown.swap(shown_);
        enabled.swap(enabled_);
        onTop.swap(onTop_);
    }
    if (shown) {
        window_.setEditorShown(*shown);
    }
    if (enabled) {
        window_.setEditorEnabled(*enabled);
    }
    if (onTop) {
        window_.setAlwaysOnTop(*onTop);
    }
}
