#include "ExecutableVersion.h"

#include <dlfcn.h>

#include <mutex>

namespace
{
std::mutex versionMutex;
std::optional<win32::ExecutableVersionWords> version; // set in this module, under versionMutex

std::optional<win32::ExecutableVersionWords> versionSetHere()
{
    const std::lock_guard lock(versionMutex);
    return version;
}
} // namespace

extern "C" __attribute__((visibility("default"))) bool mivo_executable_version(win32::ExecutableVersionWords* words)
{
    const std::optional<win32::ExecutableVersionWords> own = versionSetHere();
    if (own)
        *words = *own;
    return own.has_value();
}

namespace win32
{
void setExecutableVersion(const ExecutableVersionWords& words)
{
    const std::lock_guard lock(versionMutex);
    version = words;
}

void clearExecutableVersion()
{
    const std::lock_guard lock(versionMutex);
    version.reset();
}

std::optional<ExecutableVersionWords> executableVersion()
{
    if (std::optional<ExecutableVersionWords> own = versionSetHere())
        return own;
    // A library (a plug-in) has a copy of this code of its own: the words are the program's.
    using Query = bool (*)(ExecutableVersionWords*);
    const auto programs = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, kExecutableVersionSymbol));
    ExecutableVersionWords words;
    if (programs == nullptr || programs == &mivo_executable_version || !programs(&words))
        return std::nullopt;
    return words;
}
} // namespace win32
