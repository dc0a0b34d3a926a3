#pragma once

#include <string>

// The system version that the hits report in their user agent, read from the registry key
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion" under the local-machine root:
// "CurrentMajorVersionNumber" "." "CurrentMinorVersionNumber" when both are numbers (REG_DWORD),
// else the text value "CurrentVersion" (at most 259 units, as any registry text read here), else
// empty. Thread-safe; never throws except std::bad_alloc.
std::string getWindowsVersion();

// The user-agent parameter every hit with flag 2 carries: "&ua=Mozilla / 5.0 (Windows NT <version>)",
// or empty when there is no system version.
std::string buildUserAgentFragment();

// The text a user-agent fragment begins with.
inline constexpr char kUserAgentFragmentPrefix[] = "&ua=";
