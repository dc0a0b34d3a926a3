// The plug-in library MivoHost loads: where it lies, and the loader calls (a seam, so tests can
// hand out entry points of their own).
#pragma once

#include <functional>
#include <string>

// The library's file name.
inline constexpr const char* kPluginLibraryFileName = "libMv6n.so";

// The library beside the running program: the folder of /proc/self/exe joined with
// kPluginLibraryFileName. An absolute path, so the loader never searches for it (no library path,
// no current folder). Empty when the program's own path cannot be read.
std::string pluginLibraryPath();

// Each member behaves like the call in its comment. A default-constructed value calls the system.
struct PluginLibraryCalls
{
    // elfFileFaultAt(path), before open: why the file cannot be loaded (built for another machine,
    // no shared object, a part its ELF headers name past its end), "" when it can or cannot be
    // opened (open then gives the reason).
    std::function<std::string(const std::string& path)> check;
    // dlopen(path, RTLD_NOW | RTLD_LOCAL): the library's handle, or null.
    std::function<void*(const std::string& path)> open;
    // dlsym(handle, name): the exported symbol, or null.
    std::function<void*(void* handle, const char* name)> symbol;
    // dlclose(handle).
    std::function<void(void* handle)> close;
    // dlerror(): the loader's reason for the last failed call ("" when it has none).
    std::function<std::string()> lastError;

    PluginLibraryCalls();
};
