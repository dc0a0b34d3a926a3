#pragma once

#include <string>

// Conversion through the system's ANSI code page, which is UTF-8 here. Both read their input up to
// its first NUL and never fail: an invalid UTF-8 subpart or an unpaired surrogate becomes U+FFFD.
// The output is as long as the text needs. Reentrant.

// ANSI text -> UTF-16 (the sender's URL and request headers).
std::u16string acpToWide(const std::string& ansi);

// UTF-16 -> ANSI text (the version read from the registry).
std::string wideToAcp(const std::u16string& wide);
