#pragma once

#include "Registry.h"

#include <string>

// Reads the text value valueName of the key keyPath under the local-machine root into text.
//
// True only when the value exists, is a text value (REG_SZ) and its data, UTF-16 with the
// terminating NUL, fits 520 bytes (259 units of text); text is then the stored text up to its first
// NUL. Otherwise false, and text is left as it was. use64BitView picks the 64-bit registry view;
// there is only one view here, so it changes nothing. Never throws except std::bad_alloc.
bool readRegistryString(const std::u16string& keyPath, const std::u16string& valueName, std::u16string& text,
                        bool use64BitView);

// The same read from a key that is already open.
bool readRegistryString(const win32::RegistryKey& key, const std::u16string& valueName, std::u16string& text);
