// MivoHost's own version as the version words of its executable.
#pragma once

#include "ExecutableVersion.h"

#include <optional>
#include <string_view>

// The words of a version text "major.minor.build.revision" (each 0 to 65535), as both the file and
// the product version; nullopt for any other text.
std::optional<win32::ExecutableVersionWords> versionWordsOf(std::string_view versionText);

// Gives the process MivoHost's version (kHostApplicationVersion) as its executable's version, so
// that MivoHost's hits and those of the plug-in it hosts name it (cd2, the default event action).
// Called first thing at start-up, before the plug-in is loaded.
void setHostExecutableVersion();
