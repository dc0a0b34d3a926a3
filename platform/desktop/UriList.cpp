#include "UriList.h"

#include <cctype>

namespace mivodesktop {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t index = 0; index < prefix.size(); ++index) {
        if (std::tolower(static_cast<unsigned char>(text[index])) != prefix[index]) {
            return false;
        }
    }
    return true;
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(digit));
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

// The bytes `encoded` stands for; nothing for a broken escape or a NUL byte, escaped or not: a
// path is opened by its C string, which would end there and name another file.
std::optional<std::string> percentDecode(std::string_view encoded)
{
    std::string bytes;
    bytes.reserve(encoded.size());
    for (std::size_t index = 0; index < encoded.size(); ++index) {
        if (encoded[index] == '\0') {
            return std::nullopt;
        }
        if (encoded[index] != '%') {
            bytes.push_back(encoded[index]);
            continue;
        }
        if (index + 2 >= encoded.size()) {
            return std::nullopt;
        }
        const int high = hexValue(encoded[index + 1]);
        const int low = hexValue(encoded[index + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
        index += 2;
    }
    return bytes;
}

enum class LineKind { Path, Skipped, Malformed };

struct Line {
    LineKind kind;
    std::string path;
};

Line readUri(std::string_view uri)
{
    if (!startsWithNoCase(uri, "file:")) {
        return {LineKind::Skipped, {}};
    }
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t pathStart = rest.find('/');
        const std::string_view host = rest.substr(0, pathStart);
        const bool local = host.empty() || (host.size() == 9 && startsWithNoCase(host, "localhost"));
        if (pathStart == std::string_view::npos || !local) {
            return {LineKind::Skipped, {}}; // another machine's file, or no path at all
        }
        rest.remove_prefix(pathStart);
    }
    if (rest.empty() || rest.front() != '/') {
        return {LineKind::Skipped, {}}; // a relative reference names no file of ours
    }
    // A query or fragment is no part of a file's name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::optional<std::string> path = percentDecode(rest);
    if (!path) {
        return {LineKind::Malformed, {}};
    }
    return {LineKind::Path, std::move(*path)};
}

} // namespace

std::optional<std::vector<std::string>> parseUriList(std::string_view list)
{
    // Some sources copy the C string's terminator along with the list.
    while (!list.empty() && list.back() == '\0') {
        list.remove_suffix(1);
    }
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        Line read = readUri(line);
        if (read.kind == LineKind::Malformed) {
            return std::nullopt;
        }
        if (read.kind == LineKind::Path) {
            paths.push_back(std::move(read.path));
        }
    }
    return paths;
}

} // namespace mivodesktop
