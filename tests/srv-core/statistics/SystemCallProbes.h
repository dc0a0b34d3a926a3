#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Stand-ins, in the statistics tests' process, for two calls that libcurl makes below the sender:
// the system's name look-up and OpenSSL's loading of a folder of trusted authorities. Each counts
// its calls and passes them on, so tests see what the sender asked of the system without a name
// server or a trust store of their own.

// The look-up of kStalledHostName never answers by itself while a StalledNameLookups exists: it
// waits until that object goes (at most kStallBoundMs), then finds nothing. Without such an object
// the name is not found at once. Every other name goes to the system's resolver.
class StalledNameLookups
{
public:
    static constexpr char kStalledHostName[] = "stalled-lookup.test";
    static constexpr int kStallBoundMs = 60000;

    StalledNameLookups();
    // Lets the stalled look-ups go and waits (bounded) until they have returned.
    ~StalledNameLookups();

    StalledNameLookups(const StalledNameLookups&) = delete;
    StalledNameLookups& operator=(const StalledNameLookups&) = delete;

    // Waits until count look-ups of the stalled name are waiting, at most bound.
    bool waitForStalled(std::size_t count, std::chrono::milliseconds bound) const;
};

// Names looked up in this process so far, in order.
std::vector<std::string> namesLookedUp();

// Folders of trusted authorities loaded in this process so far, in order.
std::vector<std::string> trustFoldersLoaded();
