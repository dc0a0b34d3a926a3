// A library with its own copy of the executable-version code, as a plug-in library has: it exports
// one query of what that copy sees, nothing else.
#include "ExecutableVersion.h"

extern "C" __attribute__((visibility("default"))) bool moduleSeesExecutableVersion(
    win32::ExecutableVersionWords* words)
{
    const std::optional<win32::ExecutableVersionWords> seen = win32::executableVersion();
    if (seen)
        *words = *seen;
    return seen.has_value();
}
