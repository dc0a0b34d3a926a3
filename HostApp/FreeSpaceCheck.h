// Whether the Temp and destination folders have room for a job's outputs, asked before the job
// starts. A job writes a temporary copy of every input into the Temp folder and then one copy
// into the destination folder, so on one file system it needs twice the outputs' size. A WAV
// output is larger than its source by its metadata, at most metadataGrowthBytes (the source's
// chunks the transfer copies, and room for the new ones); and its metadata is saved into a new
// copy of it in the Temp folder, so on two file systems the Temp folder needs room for the
// largest WAV output on top.
//
// Threads: any thread. Never throws.
#pragma once

#include "HostFileCalls.h"

#include <cstdint>
#include <string>
#include <vector>

// The first line of checkFreeSpace's message for a folder that takes no new file.
inline constexpr char kTemporaryNotWritableText[] = "Unable to store temporary file!";
inline constexpr char kDestinationNotWritableText[] = "Unable to store the destination file!";

// Results of checkFreeSpace.
inline constexpr std::int32_t kFreeSpaceEnough = 0;
inline constexpr std::int32_t kFreeSpaceAccessError = 254;  // a size, folder or volume could not be read
inline constexpr std::int32_t kFreeSpaceShort = 255;

// files: the job's inputs; tempFolder: where its temporary outputs go; destFolder: the folder the
// finished outputs really go to (the source's folder with "Same as source"). The folders are one
// volume when they are on the same device (st_dev). The space counted is what an unprivileged
// user may still fill (f_bavail).
// - kFreeSpaceEnough: message emptied.
// - kFreeSpaceAccessError: message "Access error! Please check destination and temp folders
//   accessibility." when a size or volume cannot be read; when the Temp or destination folder is
//   missing (its status cannot be read) or takes no new file (probeFolderWritable), its first line of
//   kTemporaryNotWritableText or kDestinationNotWritableText, then the cause and the folder on a
//   line of their own ("Permission denied: /path").
// - kFreeSpaceShort: message "There is not enough free space to process file:\n" + the first file
//   + ".\n\n", then on two volumes "Not enough free space to store the temp file.\n" and/or
//   "Not enough free space to store the destination file.\n" for each that is short, then
//   "At least N MB required to process the file." with N the bytes needed on a short volume (the
//   Temp folder's when both are short) divided by 1000000, rounded down; then for each short folder
//   (the Temp folder on one volume) a line of what it has, "N MB free: " and the folder.
std::int32_t checkFreeSpace(const std::vector<std::string>& files, const std::string& tempFolder,
                            const std::string& destFolder, std::string& message,
                            const HostFileCalls& calls = systemFileCalls());
