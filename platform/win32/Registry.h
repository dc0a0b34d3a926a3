#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A read-only stand-in for the local-machine root of the system registry, read from a text file.
//
// The file is found at registryFilePath(): the path in the environment variable MIVO_REGISTRY_FILE
// when it is set, else $XDG_CONFIG_HOME/mivo/registry.reg, else $HOME/.config/mivo/registry.reg.
// It is UTF-8 text in the form of a registry export:
//
//     ; a comment
//     [HKEY_LOCAL_MACHINE\Software\Brannock\Mv6n]
//     "aNumber"="123-456-789"
//     "StatisticsCollectPort"=dword:000001bb
//
// A line is empty, a comment (";"), the export header "Windows Registry Editor Version 5.00", a
// key in brackets under HKEY_LOCAL_MACHINE, or a value of the last key: a quoted name (or @ for the
// key's unnamed value), "=", then a quoted text (escapes \\ and \") or dword: with 1 to 8
// hexadecimal digits. A value named twice takes its last line. Any other line, a value before the
// first key, invalid UTF-8 or a file above 1 MiB makes the whole file malformed, and a malformed
// file reads as if it held no keys: every look-up then finds nothing. Only a regular file is read:
// a FIFO, a device or a folder at that path reads as no file, at once (its size is checked before
// any byte is read, and opening it never waits for a writer).
//
// Key paths and value names compare without regard to ASCII case, as the system's do. The file is
// read when a key is opened; the key keeps its values, so a later change of the file does not reach
// an open key. All functions are reentrant; none throws except std::bad_alloc.
namespace win32
{
inline constexpr char kRegistryFileVariable[] = "MIVO_REGISTRY_FILE";

enum class RegistryValueType
{
    String, // REG_SZ
    Number  // REG_DWORD
};

struct RegistryValue
{
    RegistryValueType type = RegistryValueType::String;
    std::u16string text;      // String: the text without its terminating NUL
    std::uint32_t number = 0; // Number

    // Size of the data as the system stores and returns it: a String's UTF-16 units with the
    // terminating NUL, two bytes each; 4 for a Number.
    std::size_t dataSizeInBytes() const;
};

class RegistryKey
{
public:
    // Opens a key under the local-machine root, keyPath such as u"Software\\Brannock\\Mv6n".
    // nullopt when the file is missing, unreadable or malformed, or holds no such key.
    static std::optional<RegistryKey> openLocalMachine(std::u16string_view keyPath);

    // The value named valueName (u"" for the key's unnamed value), or nullopt.
    std::optional<RegistryValue> queryValue(std::u16string_view valueName) const;

private:
    using NamedValue = std::pair<std::u16string, RegistryValue>;
    explicit RegistryKey(std::vector<NamedValue> values) : values_(std::move(values)) {}

    std::vector<NamedValue> values_; // in file order; names folded to lower case
};

// Where the registry file is read from; empty when neither the variable nor a home is set.
std::filesystem::path registryFilePath();
} // namespace win32
