#pragma once

#include <string>

// The client id of the usage statistics.
//
// readClientId takes the text value "aNumber" of the key "Software\Brannock\Mv6n" under the
// local-machine root (see RegistryLookup.h), converted to UTF-8; without it, a fresh random id. The
// random id is stored nowhere, so every client made without the registry value reports a new id.
// Thread-safe; never throws except std::bad_alloc.

// Clears id, then fills it; always returns true.
bool readClientId(std::string& id);

// The same id as a text.
std::string readClientId();

// "%u-%u-%u" of three pseudo-random numbers below 1000000, such as "48213-907-655120".
std::string makeRandomClientId();
