// The file list of a drop ("text/uri-list", from any program that drags onto the window): every
// path it gives is absolute and holds no NUL byte, and the paths it gives come back the same
// from a list that names them as percent-encoded file URIs.
#include "FuzzRequire.h"
#include "UriList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace
{
// A file URI for path with every byte outside the unreserved set percent-encoded.
std::string fileUri(const std::string& path)
{
    std::string uri = "file://";
    for (const char c : path)
    {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
        {
            uri += c;
        }
        else
        {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            uri += escape;
        }
    }
    return uri;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;

    const auto paths = mivodesktop::parseUriList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!paths)
    {
        return 0;
    }
    std::string list = "# the same files\r\n";
    for (const std::string& path : *paths)
    {
        require(!path.empty() && path.front() == '/', "every path is absolute");
        require(path.find('\0') == std::string::npos, "no path holds a NUL byte");
        list += fileUri(path) + "\r\n";
    }
    require(mivodesktop::parseUriList(list) == paths, "the paths come back from their own file URIs");
    return 0;
}
