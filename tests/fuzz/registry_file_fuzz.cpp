// The registry file: any text either parses into keys that write back as a file which parses into
// the same keys, or is malformed as a whole; and a key opened through the file holds, under each
// name, the last value of that name in the key's sections.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "Registry.h"
#include "RegistryFile.h"
#include "TextConversion.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    fuzzCheckFailed("registry_file", what);
}

std::string quotedText(std::u16string_view text)
{
    std::string out = "\"";
    for (const char c : win32::utf16ToUtf8(text))
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The keys written back in the file's own form.
std::string registryText(const std::vector<win32::RegistryFileKey>& keys)
{
    std::string text = "Windows Registry Editor Version 5.00\n";
    for (const win32::RegistryFileKey& key : keys)
    {
        text += "[HKEY_LOCAL_MACHINE\\" + win32::utf16ToUtf8(key.path) + "]\n";
        for (const auto& [name, value] : key.values)
        {
            text += name.empty() ? std::string("@") : quotedText(name);
            if (value.type == win32::RegistryValueType::Number)
            {
                char digits[9];
                std::snprintf(digits, sizeof digits, "%08x", unsigned(value.number));
                text += std::string("=dword:") + digits + "\n";
            }
            else
            {
                text += "=" + quotedText(value.text) + "\n";
            }
        }
    }
    return text;
}

bool sameValue(const win32::RegistryValue& a, const win32::RegistryValue& b)
{
    return a.type == b.type && a.text == b.text && a.number == b.number;
}

bool sameKeys(const std::vector<win32::RegistryFileKey>& a, const std::vector<win32::RegistryFileKey>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
    {
        if (a[k].path != b[k].path || a[k].values.size() != b[k].values.size())
            return false;
        for (std::size_t v = 0; v < a[k].values.size(); ++v)
        {
            if (a[k].values[v].first != b[k].values[v].first ||
                !sameValue(a[k].values[v].second, b[k].values[v].second))
                return false;
        }
    }
    return true;
}

// The path with its ASCII letters in upper case: look-ups ignore case.
std::u16string upperCase(std::u16string path)
{
    for (char16_t& unit : path)
    {
        if (unit >= u'a' && unit <= u'z')
            unit = char16_t(unit - u'a' + u'A');
    }
    return path;
}

// Opens the first few keys of the parsed text through the file, and checks every value they hold.
void checkLookUps(const std::vector<win32::RegistryFileKey>& keys, const std::uint8_t* data, std::size_t size)
{
    static const bool pointed = [] {
        return ::setenv(win32::kRegistryFileVariable, (FuzzScratch::folder() / "registry.reg").c_str(), 1) == 0;
    }();
    if (!pointed)
        fail("cannot point the registry at the scratch file");
    FuzzScratch::writeFile("registry.reg", data, size);

    constexpr std::size_t kKeysOpened = 4;
    for (std::size_t k = 0; k < keys.size() && k < kKeysOpened; ++k)
    {
        std::map<std::u16string, win32::RegistryValue> expected; // the last line of a name wins
        for (const win32::RegistryFileKey& section : keys)
        {
            if (section.path == keys[k].path)
            {
                for (const auto& [name, value] : section.values)
                    expected[name] = value;
            }
        }
        const std::optional<win32::RegistryKey> key = win32::RegistryKey::openLocalMachine(upperCase(keys[k].path));
        if (!key)
            fail("a key of a parsed file does not open");
        for (const auto& [name, value] : expected)
        {
            const std::optional<win32::RegistryValue> found = key->queryValue(upperCase(name));
            if (!found || !sameValue(*found, value))
                fail("a value does not read back as the file holds it");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<win32::RegistryFileKey>> keys = win32::parseRegistryFile(text);
    if (!keys)
        return 0;
    for (const win32::RegistryFileKey& key : *keys)
    {
        if (key.path.empty() || key.path != win32::foldRegistryName(key.path))
            fail("a key path is empty or not folded");
        for (const auto& [name, value] : key.values)
        {
            if (name != win32::foldRegistryName(name))
                fail("a value name is not folded");
        }
    }
    const std::optional<std::vector<win32::RegistryFileKey>> reread = win32::parseRegistryFile(registryText(*keys));
    if (!reread || !sameKeys(*keys, *reread))
        fail("the keys written back do not parse into the same keys");

    constexpr std::size_t kLargestReadFileBytes = 1u << 20;
    if (size <= kLargestReadFileBytes)
        checkLookUps(*keys, data, size);
    return 0;
}
