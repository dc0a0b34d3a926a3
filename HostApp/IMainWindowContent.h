// The content of MivoHost's main window as the window sees it: AppEditor, with a kit frame that
// fills the main window. The window system's main window talks to the content only through this,
// so the windows and their order of events can be tested with a content of the test's own.
//
// GUI thread only.
#pragma once

#include "CRect.h"

namespace mivokit {
class CFrame;
}
class ISRVWindowsController;

class IMainWindowContent
{
public:
    // Sends usage event 1 while the effect is still open (the main window deletes the content
    // before the effect is closed).
    virtual ~IMainWindowContent() = default;

    // The content rectangle: the plug-in editor's rectangle made kMainStripHeight taller. Set before
    // open().
    virtual void setContentRect(const mivokit::CRect& rect) = 0;
    // Opens the content's frame in `parentWindow` (a window-system handle) and starts the job
    // threads. False when the frame could not be opened.
    virtual bool open(void* parentWindow) = 0;
    // The idle step after the plug-in editor's idle: questions posted by workers, redraws.
    virtual void idle() = 0;
    // True while the content has work for the next idle steps (a job runs, a worker waits): the
    // steps then come at the active pace (nextIdleStep).
    virtual bool isActive() const = 0;
    // Stops and joins the job threads, stores the control values into the settings and releases
    // the views and the frame.
    virtual void close() = 0;
    // The open frame, or null.
    virtual mivokit::CFrame* getFrame() const = 0;

    // The drop container, hidden until the plug-in editor's window holds the editor.
    virtual void showDropContainer(bool show) = 0;
    // The windows controller (not owned; null: none), once both windows exist.
    virtual void setWindowsController(ISRVWindowsController* controller) = 0;
    // Start-up is complete: the watch-folder thread may work.
    virtual void setGuiReady() = 0;
    // The Escape key reached the main window: abortRequest under the rule of abortOnEscape.
    virtual void onEscape() = 0;
};
