/*
 * Finds the plug-in library beside the running program and fills the loader seam with the system
 * calls: an ELF check, dlopen, dlsym, dlclose and dlerror.
 */
#include "PluginLibrary.h"

#include "ElfFileCheck.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

std::string pluginLibraryPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed read or a relative link target gives "", which start() reports as an unreadable
    // program folder.
    if (error || !program.is_absolute()) {
        return {};
    }
    return (program.parent_path() / kPluginLibraryFileName).string();
}

PluginLibraryCalls::PluginLibraryCalls()
    : check([](const std::string& path) { return elfFileFaultAt(path); }),
      open([](const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }),
      symbol([](void* handle, const char* name) { return ::dlsym(handle, name); }),
      close([](void* handle) { ::dlclose(handle); }),
      lastError([] {
          const char* error = ::dlerror();
          return std::string(error != nullptr ? error : "");
      })
{
}
