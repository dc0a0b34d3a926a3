#pragma once

#include "ITimerService.h"

#include <cstdint>
#include <vector>

class CSRVGuiEditor;

// The idle tick of one editor, over the timer service of the platform the editor's frame lives in
// (CSRVGuiEditor::getTimerService). A running timer sits in the process-wide editorTimerList; one
// procedure, editorTimerProc, routes every tick through that list to its editor's idle. Timers are
// told apart by service and id together: two windows' services may both hand out id 1.
//
// A timer that cannot start (no service, a period of 0 or less, a service that refuses) stays
// stopped: the editor then idles only on its host's idle calls.
// GUI thread only; the list has no lock.
class EditorTimer
{
public:
    using TimerId = mivokit::ITimerService::TimerId;

    // Stopped. owner is not owned and outlives the timer.
    EditorTimer(std::int32_t periodMs, CSRVGuiEditor* owner);
    // Stops the timer.
    ~EditorTimer();
    EditorTimer(const EditorTimer&) = delete;
    EditorTimer& operator=(const EditorTimer&) = delete;

    // Starts the timer in the owner's current timer service and appends it to editorTimerList.
    // Answers whether it runs; a running timer keeps running and answers true.
    bool start();
    // Stops the timer and takes every list entry of it out. false, touching nothing, when it was
    // not running.
    bool stop();
    // The same period: false, nothing changes. Else stops, takes the period and starts again when
    // it was running; answers the restart's result, or true when it was not running.
    bool setPeriod(std::int32_t periodMs);

    bool isRunning() const noexcept { return timerId != 0; }
    std::int32_t getPeriod() const noexcept { return periodMs; }
    TimerId getTimerId() const noexcept { return timerId; }
    mivokit::ITimerService* getTimerService() const noexcept { return service; }
    CSRVGuiEditor* getOwner() const noexcept { return owner; }

private:
    std::int32_t periodMs;
    CSRVGuiEditor* owner;                     // not owned
    mivokit::ITimerService* service = nullptr; // where the running timer lives; null while stopped
    TimerId timerId = 0;                       // 0 while stopped
};

// Every running editor timer, oldest start first.
const std::vector<EditorTimer*>& editorTimerList();

// A tick of the timer id in service: the first listed timer with both idles its owner, unless the
// owner is idling already (the tick fired inside the pump of its idle); a tick that matches none
// does nothing.
void editorTimerProc(mivokit::ITimerService* service, EditorTimer::TimerId id);
