// Folder helpers of MivoHost: joining path elements, the default and settings folders, creating
// folders and probing whether a folder takes new files. Paths are UTF-8 byte strings.
//
// Threads: any thread. defaultFolder and settingsFolder read the environment (ShellFolders.h).
#pragma once

#include "HostFileCalls.h"

#include <string>

// path becomes path joined with element, with exactly one "/" between them (separators at the
// end of path and at the start of element are merged). An empty path becomes element; an empty
// element leaves path as it is.
void appendPathElement(std::string& path, const std::string& element);

// Appends the maker's folder ("Brannock").
void appendMakerFolder(std::string& path);

// path completed against the current directory when it is relative (no other change).
std::string absolutePath(const std::string& path);

// The default folder of that name ("Source", "Temp" or "Destination"): Documents, then
// "Brannock", "Mvn" and the name. Not created.
std::string defaultFolder(const std::string& name);

// The folder that holds "settings.xml": Common Documents, then "Brannock", "Mv6n". Not created.
std::string settingsFolder();

// Creates the folder and every missing parent. With ownerOnly, each folder this call creates is
// readable, writable and searchable by the owner only (0700); otherwise it gets the usual mode
// (0777 less the umask). Existing folders keep their mode. True when path is a folder at the end
// (also when it existed already); false when it could not be created or a part of it is not a
// folder.
bool createFolder(const std::string& path, bool ownerOnly);

// Results of probeFolderWritable.
inline constexpr int kFolderWritable = 0;
inline constexpr int kFolderMissing = -1;      // not an existing folder, or its status cannot be read
inline constexpr int kFolderNotWritable = -2;  // a new file cannot be created in it

// Whether new files can be created in folder: creates a file without a name there (O_TMPFILE),
// gone once closed; where the system has none, a new, uniquely named file, removed again. No file
// of the user's is ever opened or replaced. A named file that cannot be removed stays, and
// standard error says so once per folder and run.
// *error (when not null) gets the errno of a failed creation (kFolderNotWritable), else 0.
int probeFolderWritable(const std::string& folder, const HostFileCalls& calls = systemFileCalls(),
                        int* error = nullptr);
