#pragma once

// A fixture whose MivoHost folders (settings and documents) lie in a temporary home, and file
// system calls that fail on purpose.

#include "HostFileCalls.h"
#include "ScopedEnvironment.h"
#include "ShellFolders.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

class HostHome : public testing::Test
{
protected:
    HostHome() { environment.set(kMivoHomeVariable, home.path()); }

    std::string settingsFolderPath() const { return home / ".config/Brannock/Mv6n"; }
    std::string settingsPath() const { return settingsFolderPath() + "/settings.xml"; }
    // A default folder ("Source", "Temp", "Destination") as the documents folder places it.
    std::string defaultFolderPath(const std::string& name) const { return home / ("Documents/Brannock/Mvn/" + name); }

    TempFolder home;
    ScopedEnvironment environment;
};

// System calls whose rename fails with error.
inline HostFileCalls callsWithFailingRename(int error = EXDEV)
{
    HostFileCalls calls;
    calls.renameFile = [error](const char*, const char*) {
        errno = error;
        return -1;
    };
    return calls;
}

// System calls whose creation of new files fails with error.
inline HostFileCalls callsWithFailingCreation(int error = EACCES)
{
    HostFileCalls calls;
    calls.createUniqueFile = [error](char*) {
        errno = error;
        return -1;
    };
    calls.createUnnamedFile = [error](const char*) {
        errno = error;
        return -1;
    };
    return calls;
}
