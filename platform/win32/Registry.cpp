#include "Registry.h"

#include "RegistryFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace win32
{
namespace
{
// A registry export of a few keys is a few kilobytes; anything far larger is not ours.
constexpr std::size_t kMaxFileSizeBytes = 1u << 20;

std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (text.size() > kMaxFileSizeBytes)
            return std::nullopt;
    }
    if (file.bad())
        return std::nullopt;
    return text;
}
} // namespace

std::size_t RegistryValue::dataSizeInBytes() const
{
    if (type == RegistryValueType::Number)
        return sizeof(std::uint32_t);
    return (text.size() + 1) * sizeof(char16_t);
}

std::optional<RegistryKey> RegistryKey::openLocalMachine(std::u16string_view keyPath)
{
    const std::filesystem::path path = registryFilePath();
    if (path.empty())
        return std::nullopt;
    const std::optional<std::string> text = readWholeFile(path);
    if (!text)
        return std::nullopt;
    std::optional<std::vector<RegistryFileKey>> keys = parseRegistryFile(*text);
    if (!keys)
        return std::nullopt;

    // A key may appear in several sections; their values join in file order.
    const std::u16string wanted = foldRegistryName(keyPath);
    bool found = false;
    std::vector<NamedValue> values;
    for (RegistryFileKey& key : *keys)
    {
        if (key.path != wanted)
            continue;
        found = true;
        std::move(key.values.begin(), key.values.end(), std::back_inserter(values));
    }
    if (!found)
        return std::nullopt;
    return RegistryKey(std::move(values));
}

std::optional<RegistryValue> RegistryKey::queryValue(std::u16string_view valueName) const
{
    const std::u16string wanted = foldRegistryName(valueName);
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) // the last line of a name wins
    {
        if (it->first == wanted)
            return it->second;
    }
    return std::nullopt;
}

std::filesystem::path registryFilePath()
{
    if (const char* file = std::getenv(kRegistryFileVariable); file != nullptr && *file != '\0')
        return file;
    // XDG: a relative XDG_CONFIG_HOME is invalid and is ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        return std::filesystem::path(config) / "mivo" / "registry.reg";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".config" / "mivo" / "registry.reg";
    return {};
}
} // namespace win32
