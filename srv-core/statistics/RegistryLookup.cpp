/*
 * Reads a REG_SZ text from the registry, either by a path under the local-machine root or from a
 * key already open; the path form opens the key and hands it to the key form.
 */
#include "RegistryLookup.h"

#include <optional>

namespace
{
// The query buffer: 260 UTF-16 units, the longest path the system's older calls take.
constexpr std::size_t kQueryBufferBytes = 520;
} // namespace

bool readRegistryString(const std::u16string& keyPath, const std::u16string& valueName, std::u16string& text,
                        bool /*use64BitView*/)
{
    const std::optional<win32::RegistryKey> key = win32::RegistryKey::openLocalMachine(keyPath);
    return key && readRegistryString(*key, valueName, text);
}

bool readRegistryString(const win32::RegistryKey& key, const std::u16string& valueName, std::u16string& text)
{
    const std::optional<win32::RegistryValue> value = key.queryValue(valueName);
    // The size is checked before the type, so any value over 520 bytes fails whatever its type.
    if (!value || value->dataSizeInBytes() > kQueryBufferBytes || value->type != win32::RegistryValueType::String)
        return false;
    // Assigning through c_str stops at the first NUL, so text after an embedded NUL is dropped.
    text.assign(value->text.c_str());
    return true;
}
