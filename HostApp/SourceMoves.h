// Moving and deleting watched sources, each checked at the moment of the act.
//
// Another program may move a new file onto a source's name at any time: during its job, during a
// copy to another file system, between any check and any act. Only the file that was read (or
// examined) may leave the folder. So every act first takes the file away from its name: it is
// renamed to a private name in its own folder (".mivohost-claim-XXXXXX"; a rename is atomic, so it
// takes whatever has the name at that instant), and what was renamed is checked against the file
// expected. Only that file goes on to be moved or deleted, from its private name. Any other file
// is put back under its name at once, untouched, or, when yet another file took the name
// meanwhile, under the first free "(n)" name beside it, so that neither is lost.
//
// What remains open: between the check of the private name and the act on it, only a program
// that guessed that name could put another file there; and a process that dies between the
// claim and the act leaves the source in its folder under its private name, where the next scan
// finds it as a file of its own.
//
// Paths are UTF-8 byte strings. Threads: any thread.
#pragma once

#include "FileIdentity.h"
#include "HostFileCalls.h"

#include <sys/stat.h>

#include <functional>
#include <string>

// Whether the status of what was found at a source's name is that of the file meant.
using ExpectedFile = std::function<bool(const struct stat& status)>;

// The file of identity (device, inode, size and last write), unchanged.
ExpectedFile expectedIdentity(const FileIdentity& identity);

enum class SourceActOutcome
{
    Done,         // moved or deleted
    NotExpected,  // the name held another file, or none: nothing was moved or deleted
    Failed,       // the file expected was not moved or deleted
};

// What a move or delete of a source did, and where the files it met are now.
struct SourceAct
{
    SourceActOutcome outcome = SourceActOutcome::Failed;
    // Done by a move: the file's new path. NotExpected: where the file found at the name is now
    // (its own path, or a "(n)" name when its name was taken again meanwhile; "" when the name
    // held none). Failed: where the file expected is (its own path, or where it could only be
    // left when it could not be put back).
    std::string at;
    // Failed: errno of the step that failed. Done by a rename: errno of the flush of the folder
    // that failed after it (the file has moved, but the move may not survive a power failure), else 0.
    int error = 0;
};

// Moves the file at path, when it is the one expected, into folder under its own name, or its
// first free "(n)" name (a name too long for that is shortened); an existing file is never
// replaced. On one device this is a rename; across devices its content is copied from the
// claimed file and placed (placeOpenFile, policy 1) with its permission bits and access and
// modification times, then the claimed file is removed. A flush of the folder that fails after a
// rename gives Done with its error: the file is at its new name, and is no longer the source's. A
// copy is not removed from the source's folder unless its own folder was flushed.
SourceAct moveSourceInto(const std::string& path, const std::string& folder, const ExpectedFile& expected,
                         const HostFileCalls& calls = systemFileCalls());

// Deletes the file at path when it is the one expected.
SourceAct deleteSource(const std::string& path, const ExpectedFile& expected,
                       const HostFileCalls& calls = systemFileCalls());
