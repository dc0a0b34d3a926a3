// Whether a source's path still names the file a job read: another program may move a new file
// onto the name while the job runs, or write into the file. Before a source is read again (for
// its metadata) or moved or deleted, its path is checked against the identity taken when the job
// opened it.
//
// Threads: any thread.
#pragma once

#include "FileIdentity.h"

#include <sys/stat.h>

#include <string>

// Device, inode, size and last write (to the nanosecond) of a file's status.
FileIdentity fileIdentityOf(const struct stat& status);

// Whether path (links followed) names the file of identity, unchanged. False when its status
// cannot be read.
bool pathStillNames(const std::string& path, const FileIdentity& identity);

// A path that opens the file of an open descriptor whatever its name has become since
// ("/proc/self/fd/N").
std::string descriptorPath(int descriptor);
