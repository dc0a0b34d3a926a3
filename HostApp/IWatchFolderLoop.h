// The body of the watch-folder thread. AppCore starts the thread in start() and joins it in close()
// (before the processing thread); the loop runs until core.watchRun() is false, and ends at once
// when core.quitRequested() is set after a job.
#pragma once

class AppCore;

class IWatchFolderLoop
{
public:
    virtual ~IWatchFolderLoop() = default;

    // Runs on the watch-folder thread. Reaches the job through core's public operations only.
    virtual void run(AppCore& core) = 0;
};
