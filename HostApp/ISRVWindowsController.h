// What AppEditor does to the windows around it: the plug-in editor's window shown, hidden or made
// deaf to the mouse, and the main window kept above other windows. The program that made the
// windows implements it; AppEditor keeps a pointer it does not own.
#pragma once

class ISRVWindowsController
{
public:
    virtual ~ISRVWindowsController() = default;

    // Shows the plug-in editor's window (the main page) or hides it (the settings page, which lies
    // under it).
    virtual void showPluginWindow(bool show) = 0;
    // While disabled (a job runs) the plug-in editor takes no mouse input; keys still reach the main
    // window, so Escape can abort the job.
    virtual void enablePluginWindow(bool enable) = 0;
    // Keeps the main window above other windows, or no longer.
    virtual void setAlwaysOnTop(bool on) = 0;
};
