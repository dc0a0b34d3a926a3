/*
 * Replaces getaddrinfo and X509_STORE_load_path in the test process. Each records its argument in
 * one shared ProbeState under a single mutex, then forwards the call to the next definition that
 * dlsym finds. A look-up of the stalled name is the exception: it waits while a StalledNameLookups
 * object exists and then reports the name as not found. One condition variable serves both waiting
 * sides: stalled look-ups wait for stalling to clear, and tests or the destructor wait on the
 * stalled count.
 */
#include "SystemCallProbes.h"

#include <dlfcn.h>
#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace
{
// Shared by all threads; every field is read or written only with mutex held.
struct ProbeState
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;
    std::vector<std::string> folders;
    bool stalling = false;
    std::size_t stalled = 0; // look-ups waiting now
};

ProbeState& state()
{
    static ProbeState* const probes = new ProbeState; // never destroyed: resolver threads may outlive main
    return *probes;
}

// RTLD_NEXT finds the next definition after this object in search order, which is the library's
// own function that these probes stand in for.
template <class Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

// From now on, look-ups of the stalled name wait instead of returning at once.
StalledNameLookups::StalledNameLookups()
{
    const std::lock_guard lock(state().mutex);
    state().stalling = true;
}

// Clears the flag and wakes waiting look-ups, then waits up to 10 s for stalled to drop to 0, so
// none is left inside the probe once the object is gone.
StalledNameLookups::~StalledNameLookups()
{
    ProbeState& probes = state();
    std::unique_lock lock(probes.mutex);
    probes.stalling = false;
    probes.changed.notify_all();
    probes.changed.wait_for(lock, std::chrono::seconds(10), [&] { return probes.stalled == 0; });
}

// Returns false if bound passes with fewer than count look-ups waiting.
bool StalledNameLookups::waitForStalled(std::size_t count, std::chrono::milliseconds bound) const
{
    ProbeState& probes = state();
    std::unique_lock lock(probes.mutex);
    return probes.changed.wait_for(lock, bound, [&] { return probes.stalled >= count; });
}

// Returns a copy taken under the lock, so callers can read it while other threads keep appending.
std::vector<std::string> namesLookedUp()
{
    const std::lock_guard lock(state().mutex);
    return state().names;
}

std::vector<std::string> trustFoldersLoaded()
{
    const std::lock_guard lock(state().mutex);
    return state().folders;
}

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    ProbeState& probes = state();
    {
        std::unique_lock lock(probes.mutex);
        // A null node is recorded as an empty string so every call leaves an entry.
        probes.names.emplace_back(node != nullptr ? node : "");
        if (node != nullptr && std::strcmp(node, StalledNameLookups::kStalledHostName) == 0)
        {
            ++probes.stalled;
            probes.changed.notify_all();
            // Notifies before waiting so waitForStalled sees the new count; waits at most
            // kStallBoundMs (60 s), then notifies again so the destructor sees the count fall.
            probes.changed.wait_for(lock, std::chrono::milliseconds(StalledNameLookups::kStallBoundMs),
                                    [&] { return !probes.stalling; });
            --probes.stalled;
            probes.changed.notify_all();
            return EAI_NONAME;
        }
    }
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // The lock is already released here, so real look-ups run side by side and a stalled one
    // cannot hold up others. dlsym runs only on the first call.
    static const Real real = next<Real>("getaddrinfo");
    return real(node, service, hints, result);
}

// OpenSSL 3's call that loads a folder of hashed authority certificates into a trust store.
extern "C" int X509_STORE_load_path(void* store, const char* path)
{
    {
        const std::lock_guard lock(state().mutex);
        state().folders.emplace_back(path != nullptr ? path : "");
    }
    using Real = int (*)(void*, const char*);
    // As in getaddrinfo, the real function is looked up once and called outside the lock.
    static const Real real = next<Real>("X509_STORE_load_path");
    return real(store, path);
}
