// Whether a file can be a job's source under the job settings: examineAudioFile's rules, and an
// output name that fits the folder it goes to. A name is never shortened on the way (the user
// looks for the output by it), so a source whose output name could be too long is refused
// before any pass runs.
//
// Threads: any thread.
#pragma once

#include "AudioFileCheck.h"

#include <string>

struct HostJobSettings;

// The refusal reason of a source whose output name could be too long (usage events).
inline constexpr char kNameTooLongReason[] = "File Name Too Long";

// Accepted, unless path's longest output name (longestOutputNameBytes) exceeds the limit of the
// folder it goes to: then refused with kNameTooLongReason and the user's line "the file name is
// too long: its output's name may need N bytes, the destination folder takes at most M". Looks
// at the name alone.
AudioFileVerdict examineOutputName(const std::string& path, const HostJobSettings& settings);

// examineAudioFile(path), then for an accepted file examineOutputName.
AudioFileVerdict examineJobFile(const std::string& path, const HostJobSettings& settings);
