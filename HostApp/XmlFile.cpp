#include "XmlFile.h"

#include "FileReplacement.h"
#include "XmlBounds.h"

#include <boost/property_tree/xml_parser.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>
#include <string_view>

namespace {

// Blanks as the stream extraction of numbers skips them.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Reads fd to its end into bytes, or stops after maxBytes + 1 bytes: enough to tell a file
// longer than maxBytes, however long it is or grows while it is read.
bool readWholeFile(int fd, std::string& bytes, std::size_t maxBytes)
{
    char buffer[16384];
    while (bytes.size() <= maxBytes)
    {
        const std::size_t wanted = std::min(sizeof buffer, maxBytes + 1 - bytes.size());
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// XML has no character U+0000, not even as a reference, yet the parser turns "&#0;" or "&#x;"
// into one. A value holding it could only be written back as a file that no longer reads, so the
// document counts as malformed.
bool holdsNul(const XmlTree& tree)
{
    if (tree.data().find('\0') != std::string::npos)
        return true;
    for (const auto& [key, child] : tree)
    {
        if (key.find('\0') != std::string::npos || holdsNul(child))
            return true;
    }
    return false;
}

} // namespace

bool readXmlFile(XmlTree& tree, const std::string& path, const HostFileCalls& calls)
{
    const int fd = calls.openFile(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat status{};
    std::string bytes;
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      static_cast<std::uintmax_t>(status.st_size) <= kMaxXmlFileBytes &&
                      readWholeFile(fd, bytes, kMaxXmlFileBytes);
    ::close(fd);
    if (!read || checkXmlBounds(bytes, kMaxXmlFileBytes, kMaxXmlFileDepth) != XmlBoundsResult::Within)
        return false;

    std::istringstream stream(std::move(bytes));
    XmlTree parsed;
    try
    {
        boost::property_tree::read_xml(stream, parsed);
    }
    catch (const boost::property_tree::ptree_error&)
    {
        return false;
    }
    if (holdsNul(parsed))
        return false;
    tree.swap(parsed);
    return true;
}

bool writeXmlFile(const XmlTree& tree, const std::string& path, const HostFileCalls& calls)
{
    std::ostringstream text;
    try
    {
        boost::property_tree::write_xml(text, tree,
                                        boost::property_tree::xml_writer_make_settings<std::string>(' ', 2, "utf-8"));
    }
    catch (const boost::property_tree::ptree_error&)
    {
        return false;
    }
    return replaceFileContents(path, text.view(), calls);
}

std::optional<std::int32_t> readXmlInt32(const XmlTree& tree, const std::string& path)
{
    const boost::optional<std::string> text = tree.get_optional<std::string>(path);
    if (!text)
        return std::nullopt;
    std::string_view digits = trimmed(*text);
    if (digits.starts_with('+') && !digits.starts_with("+-"))
        digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<bool> readXmlBool(const XmlTree& tree, const std::string& path)
{
    const boost::optional<std::string> text = tree.get_optional<std::string>(path);
    if (!text)
        return std::nullopt;
    const std::string_view word = trimmed(*text);
    if (word == "true" || word == "1")
        return true;
    if (word == "false" || word == "0")
        return false;
    return std::nullopt;
}

std::string xmlNumberText(std::int32_t value)
{
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
