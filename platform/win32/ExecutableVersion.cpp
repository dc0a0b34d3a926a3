#include "ExecutableVersion.h"

#include <mutex>

namespace win32
{
namespace
{
std::mutex versionMutex;
std::optional<ExecutableVersionWords> version;
} // namespace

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
    const std::lock_guard lock(versionMutex);
    return version;
}
} // namespace win32
