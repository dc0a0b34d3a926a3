// The retry counters of the watch-folder mode: how often an incomplete surround group has been
// met, kept per group in "tempCntrMv6.xml" in the job's Temp folder.
//
// The file: root SettingsXML with Type "TempCntr", ProductName, ProductVersion and Counters; one
// child of Counters per key, named File1, File2, ... in ascending byte order of the keys, each
// holding FileName (the key) and Counter (decimal).
//
// Used by the watch-folder thread only; nothing here locks.
#pragma once

#include "HostFileCalls.h"

#include <cstdint>
#include <map>
#include <string>

// Counts by key (UTF-8 bytes), in byte order.
using TempCounterMap = std::map<std::string, std::int32_t>;

// The counter file of a Temp folder: the folder completed to an absolute path, joined with
// "tempCntrMv6.xml".
std::string tempCounterPath(const std::string& folder);

// Counts one more meeting of key and reports whether it had reached limit. A new key is stored
// with count 0 (false); a count below limit goes up by one (false); a count at or above limit
// is removed (true), so counting starts again. A key so reports true on the (limit + 2)-th call.
// The file is rewritten every time. A file that is missing, unreadable, malformed, beyond
// readXmlFile's bounds or of another kind counts as empty; in it a missing, unreadable or
// negative Counter counts as 0, entries with an empty FileName are skipped, and the first entry
// of a key wins.
bool checkTempCounter(const std::string& counterFile, const std::string& key, std::int32_t limit,
                      const HostFileCalls& calls = systemFileCalls());

// Writes counters as the whole counter file (mode 0600; the previous file stays whole when the
// write fails). An empty map writes an empty Counters element, which resets the counting. True
// when the file was written.
bool saveTempCounters(const std::string& counterFile, const TempCounterMap& counters,
                      const HostFileCalls& calls = systemFileCalls());
