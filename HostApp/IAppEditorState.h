// What the main window's own views need of AppEditor: the state that decides whether a drop or
// the Escape key is taken, and the two calls a drop makes. AppEditor implements it; tests give the
// views a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IAppEditorState
{
public:
    virtual ~IAppEditorState() = default;

    // jobSettings.watchMode: the mode of the jobs, changed on the GUI thread only (when the
    // settings page is left).
    virtual bool isWatchMode() const = 0;
    // The settings page is shown. GUI thread only.
    virtual bool isSettingsShown() const = 0;

    // The job state that the processing and watch-folder threads change while the GUI thread reads
    // it. Implementations keep these flags in atomics, so these reads are safe from any thread.
    virtual bool isBusy() const = 0;
    virtual bool isAnalyzeRequested() const = 0;
    virtual bool isProcessRequested() const = 0;
    // abortRequest = true: the running pass stops at its next block. Any thread.
    virtual void requestAbort() = 0;

    // Usage event `code` (HostUsageEvents.h) with its text; false when there is no statistics
    // client.
    virtual bool reportUsageEvent(std::int32_t code, const std::string& text) = 0;
    // Hands files the user chose or dropped (UTF-8 paths, possibly none) to the job; an empty
    // list does nothing.
    virtual void acceptFiles(const std::vector<std::string>& paths, bool fromWatchFolder) = 0;
};

// Files may be dropped on the main window only on the main page in manual mode while no job runs.
bool dropsRefused(const IAppEditorState& state);

// The Escape key aborts the pass asked for by the user: in manual mode, while an analysis or
// correction is requested, it sets abortRequest and answers true; otherwise it changes nothing.
// (In watch mode Escape leaves the jobs of the watched folder alone.)
bool abortOnEscape(IAppEditorState& state);
