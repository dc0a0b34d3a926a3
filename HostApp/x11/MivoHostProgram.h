// MivoHost as a program on X: start-up, the windows, the loop and the shutdown.
//
//   0. The process takes MivoHost's version as its executable's version (every hit names it).
//   1. The X display is opened; without one the error goes to standard error and the program ends
//      with kNoDisplayExitStatus, having loaded and written nothing.
//   2. PluginHost::start (one instance, the library and its identity, the settings, the effect and
//      its stored state); a refusal shows its box and ends with kStartupFailedExitStatus.
//   3. The content (AppEditor) is made; effEditGetRect sizes the main window; the content opens
//      in it; the editor's window is made over the content and the plug-in's editor opened in it;
//      drops go to the content's frame; the windows controller is handed over; the main window is
//      shown (always on top as the settings say); start-up is complete (guiReady).
//   4. The loop waits on the main window's connection and the content frame's until the next idle
//      step (nextIdleStep: every 20 ms while there is input, the pointer is over the plug-in editor
//      or the content is active, and for 2 s after; every 100 ms otherwise): each step sends
//      effEditIdle, then runs the content's idle. Escape reaches the content's abort rule.
//   5. The close button (WM_DELETE_WINDOW): the loop ends; drops stop; the content is closed and
//      deleted; the effect's state goes into PlugState (effGetChunk), then effEditClose, effClose;
//      the windows go; the settings are saved; status 0.
//
// GUI thread: the thread that calls run().
#pragma once

#include "PluginHost.h"

#include <functional>
#include <memory>

class HostMessageBoxes;
class HostSettings;
class IMainWindowContent;

// Exit statuses. A refused start ends with kStartupFailedExitCode (−1), which a process on Linux
// reports as 255.
inline constexpr int kNoDisplayExitStatus = 255;
inline constexpr int kStartupFailedExitStatus = kStartupFailedExitCode & 0xff;

struct MivoHostProgramOptions
{
    // Makes the main window's content for the open effect and the loaded settings; its boxes and
    // its waits for chooser programs go through `dialogs`, which outlives the content.
    std::function<std::unique_ptr<IMainWindowContent>(AEffect* effect, HostSettings* settings,
                                                      HostMessageBoxes& dialogs)>
        makeContent;
    PluginHostOptions host;
    // The X display (null: $DISPLAY).
    const char* displayName = nullptr;
};

// Runs the program; its exit status.
int runMivoHost(MivoHostProgramOptions options);
