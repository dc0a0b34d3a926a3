#pragma once

// What the fuzz targets of the plug-in's objects share: a process sealed from the user's settings
// and statistics endpoint.

#include "FuzzRequire.h"
#include "FuzzScratch.h"

#include <cstdlib>
#include <string>

namespace fuzzsupport {

// Once per process, before any plug-in object is made: the registry stand-in names a file that
// does not exist (so the usage client finds no collect endpoint and sends nothing), and the
// configuration and home folders are the process's scratch folder, never the user's.
inline void sealEnvironment()
{
    static const bool sealed = [] {
        const std::string folder = FuzzScratch::folder().string();
        setenv("MIVO_REGISTRY_FILE", (folder + "/no-registry.reg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        setenv("MIVOHOST_HOME", folder.c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        return true;
    }();
    (void)sealed;
}

} // namespace fuzzsupport
