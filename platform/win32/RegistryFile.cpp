/*
 * Parses the text of a registry export into keys and their values, checking every line strictly so
 * that one line it cannot read rejects the whole text. parseRegistryFile splits the text into
 * lines, hands key lines to parseKeyLine and value lines to parseValueLine, and adds each value to
 * the last key read. Names are folded with foldRegistryName, and names and texts are decoded
 * through utf8ToUtf16 under Refuse, so invalid bytes in either reject the file too. The result
 * keeps file order, and repeated keys or value names stay as separate entries.
 */
#include "RegistryFile.h"

#include "TextConversion.h"

#include <cstdint>

namespace win32
{
namespace
{
constexpr std::string_view kExportHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRootPrefix = "HKEY_LOCAL_MACHINE\\";
constexpr std::string_view kNumberPrefix = "dword:";

// Drops blanks and tabs at both ends and a carriage return at the end, so a file with CRLF line
// ends parses like one with LF.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (fold(text[i]) != fold(prefix[i]))
            return false;
    }
    return true;
}

std::optional<std::u16string> decodeStrictly(std::string_view utf8)
{
    return utf8ToUtf16(utf8, InvalidUtf8::Refuse);
}

// Reads a quoted text at the start of line (escapes \\ and \"), removing it from line.
std::optional<std::string> takeQuoted(std::string_view& line)
{
    // On failure line is left as it was; on success it starts just after the closing quote, and
    // "a\"b" yields a"b.
    if (line.empty() || line.front() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < line.size(); ++i)
    {
        const char c = line[i];
        if (c == '"')
        {
            line.remove_prefix(i + 1);
            return text;
        }
        if (c == '\\')
        {
            // A backslash at the end of the line, or followed by anything other than a backslash
            // or a quote, makes the text malformed.
            if (i + 1 == line.size() || (line[i + 1] != '\\' && line[i + 1] != '"'))
                return std::nullopt;
            text += line[++i];
            continue;
        }
        text += c;
    }
    return std::nullopt; // no closing quote
}

// Eight hexadecimal digits hold at most 32 bits, so the sum cannot overflow; 000001bb builds 1, 27
// and then 443.
std::optional<std::uint32_t> parseNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : digits)
    {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        number = number * 16 + digit;
    }
    return number;
}

// "[HKEY_LOCAL_MACHINE\a\b]" -> u"a\b" folded; nullopt for another root or an empty segment.
std::optional<std::u16string> parseKeyLine(std::string_view line)
{
    // The caller has already checked the opening bracket; the line must end with a closing one,
    // and both are cut off before the root is matched.
    if (line.size() < 2 || line.back() != ']')
        return std::nullopt;
    std::string_view path = line.substr(1, line.size() - 2);
    if (!startsWithIgnoringCase(path, kRootPrefix))
        return std::nullopt;
    path.remove_prefix(kRootPrefix.size());
    // An empty path, a leading or trailing backslash, or two backslashes together all mean an
    // empty segment, so [HKEY_LOCAL_MACHINE\a\\b] is rejected.
    if (path.empty() || path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != path.npos)
        return std::nullopt;
    const std::optional<std::u16string> decoded = decodeStrictly(path);
    if (!decoded)
        return std::nullopt;
    return foldRegistryName(*decoded);
}

std::optional<std::pair<std::u16string, RegistryValue>> parseValueLine(std::string_view line)
{
    std::u16string name;
    // The caller passes a non-empty line that starts with @ or a quote; @ leaves name empty, which
    // is the key's unnamed value.
    if (line.front() == '@')
    {
        line.remove_prefix(1);
    }
    else
    {
        const std::optional<std::string> quotedName = takeQuoted(line);
        if (!quotedName)
            return std::nullopt;
        const std::optional<std::u16string> decodedName = decodeStrictly(*quotedName);
        if (!decodedName)
            return std::nullopt;
        name = foldRegistryName(*decodedName);
    }
    line = trimBlanks(line);
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    line = trimBlanks(line.substr(1));

    RegistryValue value;
    // The dword: prefix matches in any case, and the digits must be the rest of the line, so a
    // blank after the colon or a trailing word rejects the value.
    if (startsWithIgnoringCase(line, kNumberPrefix))
    {
        const std::optional<std::uint32_t> number = parseNumber(line.substr(kNumberPrefix.size()));
        if (!number)
            return std::nullopt;
        value.type = RegistryValueType::Number;
        value.number = *number;
    }
    else
    {
        const std::optional<std::string> quotedText = takeQuoted(line);
        // Only blanks may follow the closing quote of a text.
        if (!quotedText || !trimBlanks(line).empty())
            return std::nullopt;
        std::optional<std::u16string> text = decodeStrictly(*quotedText);
        if (!text)
            return std::nullopt;
        value.type = RegistryValueType::String;
        value.text = std::move(*text);
    }
    return std::pair{std::move(name), std::move(value)};
}
} // namespace

std::u16string foldRegistryName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& unit : folded)
    {
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
    }
    return folded;
}

std::optional<std::vector<RegistryFileKey>> parseRegistryFile(std::string_view text)
{
    // A UTF-8 byte order mark is skipped only at the very start of the text.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());

    std::vector<RegistryFileKey> keys;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimBlanks(text.substr(0, end));
        // The last line needs no newline, because npos consumes the rest of the text.
        text.remove_prefix(end == text.npos ? text.size() : end + 1);

        if (line.empty() || line.front() == ';' || line == kExportHeader)
            continue;
        if (line.front() == '[')
        {
            std::optional<std::u16string> path = parseKeyLine(line);
            if (!path)
                return std::nullopt;
            keys.push_back(RegistryFileKey{std::move(*path), {}});
            continue;
        }
        // Any other first character makes the whole file malformed.
        if (line.front() != '"' && line.front() != '@')
            return std::nullopt;
        if (keys.empty())
            return std::nullopt; // a value outside any key
        std::optional<std::pair<std::u16string, RegistryValue>> value = parseValueLine(line);
        if (!value)
            return std::nullopt;
        keys.back().values.push_back(std::move(*value));
    }
    return keys;
}
} // namespace win32
