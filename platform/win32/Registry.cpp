#include "Registry.h"

#include "RegistryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{
namespace
{
// A registry export of a few keys is a few kilobytes; anything far larger is not ours.
constexpr std::size_t kMaxFileSizeBytes = 1u << 20;

// Reads the file only when it is a regular file of at most kMaxFileSizeBytes. The open does not
// wait: a FIFO without a writer (or a device) named as the file would otherwise hold the caller,
// which may be a host's GUI thread, for as long as nothing writes.
std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uintmax_t>(status.st_size) > kMaxFileSizeBytes)
        return std::nullopt;

    // The file may grow while it is read: one byte beyond the limit is enough to refuse it.
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;)
    {
        if (filled == text.size())
        {
            if (text.size() > kMaxFileSizeBytes)
                return std::nullopt;
            text.resize(std::min(text.size() * 2, kMaxFileSizeBytes + 1));
        }
        const ssize_t read = ::read(fd, text.data() + filled, text.size() - filled);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        filled += static_cast<std::size_t>(read);
    }
    text.resize(filled);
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
