// How the main window's content acts on the program's windows: the window that carries the
// hosted plug-in's editor, and the main window itself. The program's window layer implements it;
// AppEditor calls it on the GUI thread only.
#pragma once

class ISRVWindowsController
{
public:
    virtual ~ISRVWindowsController() = default;

    // Shows the plug-in editor's window (the main page) or hides it (the settings page, which lies
    // under it).
    virtual void showPluginWindow(bool show) = 0;
    // Lets the plug-in editor's window take input, or not (while a job runs).
    virtual void enablePluginWindow(bool enable) = 0;
    // Keeps the main window above other windows, or not.
    virtual void setAlwaysOnTop(bool on) = 0;
};
