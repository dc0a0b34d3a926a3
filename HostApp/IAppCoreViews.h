// What the job core shows: the main window's views implement it (tests record the calls). The
// core keeps the state itself; these calls only change what is drawn.
//
// Threads: called from the GUI, processing and watch-folder threads. Implementations change view
// states and ask for a redraw that the GUI thread's idle step carries out; they take no lock that
// the GUI thread holds while it waits for the core.
#pragma once

#include <cstdint>
#include <string>

class IAppCoreViews
{
public:
    virtual ~IAppCoreViews() = default;

    // The file-information field: text (a file name or a reason), valid = the files were taken.
    virtual void showFileInfo(const std::string& text, bool valid) = 0;
    // A job starts (true) or ends (false): controls that must not be used meanwhile follow it.
    virtual void showBusy(bool busy) = 0;
    // which 0: Analyze, 1: Analyze & Process; running: the button's running look (manual mode only).
    virtual void showActionButtonState(std::int32_t which, bool running) = 0;
    // The Abort control of a batch.
    virtual void showAbortButton(bool visible) = 0;
    // Watching in watch mode started (true) or stopped.
    virtual void showWatching(bool watching) = 0;
};
