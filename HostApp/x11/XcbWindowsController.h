// AppEditor's hold on MivoHost's windows on X: the plug-in editor's window mapped and unmapped,
// the shield over it, and the main window's place above other windows.
//
// Threads: the operations may be called from any thread. On the GUI thread (the one that made the
// controller) they act at once; from another thread they are kept and act at the GUI thread's next
// applyPending(), which the program's idle step calls: every X call stays on the GUI thread.
#pragma once

#include "ISRVWindowsController.h"

#include <mutex>
#include <optional>
#include <thread>

class XcbMainWindow;

class XcbWindowsController final : public ISRVWindowsController
{
public:
    // `window` outlives the controller.
    explicit XcbWindowsController(XcbMainWindow& window);

    // show: the editor's window mapped; hide: unmapped (the settings page under it shows).
    void showPluginWindow(bool show) override;
    // disable: the shield mapped over the editor's window; enable: unmapped.
    void enablePluginWindow(bool enable) override;
    // _NET_WM_STATE_ABOVE on or off.
    void setAlwaysOnTop(bool on) override;

    // What other threads asked for, in effect now. GUI thread.
    void applyPending();

private:
    bool onGuiThread() const { return std::this_thread::get_id() == guiThread_; }

    XcbMainWindow& window_;
    std::thread::id guiThread_;
    std::mutex mutex_;
    std::optional<bool> shown_;
    std::optional<bool> enabled_;
    std::optional<bool> onTop_;
};
