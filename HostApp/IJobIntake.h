// How files enter a job, and how a job ended: what the watch-folder thread needs to hand files
// over and to decide afterwards whether their sources may be moved or deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a list of files comes from.
enum class FileOrigin : std::int32_t
{
    // Chosen or dropped by the user (GUI thread). Refused without a word while a job runs, while a
    // batch is being worked off and in watch mode: a job started then would send the plug-in its
    // start commands in the middle of another job's pass.
    User = 0,
    // A prepared single file, pair or six-file group that the watch-folder thread has checked:
    // taken as it is, always with correction.
    WatchGroup = 1,
    // One file of the watched folder or of a batch, handed over by the watch-folder thread and
    // checked like a user's file.
    WatchSingle = 2,
};

// The outcome of the last job that files were handed to.
enum class JobOutcome : std::int32_t
{
    NotStarted = 0,  // the files were refused, did not open, or no job was wanted (whenAddedAction 0)
    Running = 1,     // a job was started and has not ended yet
    Analysed = 2,    // an analysis-only job ended normally
    Placed = 3,      // the correction pass ended and every output was placed
    Failed = 4,      // the correction pass ended but its results or outputs could not be stored
    Aborted = 5,     // a pass was aborted (Escape, Abort, stopped watching, a read or write error, closing)
};

class IJobIntake
{
public:
    virtual ~IJobIntake() = default;

    // Takes files (UTF-8 paths) for a job: groups and checks them, asks about free space, opens
    // the group and starts the job the options ask for. An empty list does nothing. The outcome
    // becomes NotStarted on entry and Running once a job starts; a call from the watch-folder
    // thread that starts no job clears watchJobBusy, so the thread's wait ends. May ask the user
    // (and so wait for the GUI thread); never holds the job mutex while asking.
    virtual void acceptFiles(const std::vector<std::string>& paths, FileOrigin origin) = 0;

    // The outcome of the job started by the last acceptFiles (or by startJob). It is final once
    // the job's end has cleared watchJobBusy and busy. Any thread.
    virtual JobOutcome jobOutcome() const = 0;
};
