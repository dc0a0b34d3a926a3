#include "XmlBounds.h"

// The scan follows the property tree's XML reader (its rapidxml parser) step for step: it skips
// what the reader skips and tells a tag where the reader sees one. Where the reader would stop with
// an error, the scan stops too and leaves the error to the reader: the reader reads nothing past
// that point, so nothing there can nest it deeper. The scan must never stop earlier than the
// reader: a scan that took part of an element's name for the start of a quoted value (the reader
// allows quotes and '=' in names) would wave through whatever nesting follows.

namespace
{
constexpr std::size_t npos = std::string_view::npos;

// The reader's character classes. A name runs to a blank, '/', '>', '?' or NUL; an attribute's
// name stops also at '<', '=' and '!'.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c)
{
    return !isBlank(c) && c != '/' && c != '>' && c != '?' && c != '\0';
}

bool isAttributeNameChar(char c)
{
    return isNameChar(c) && c != '<' && c != '=' && c != '!';
}

std::size_t skipWhile(std::string_view text, std::size_t at, bool (*belongs)(char))
{
    while (at < text.size() && belongs(text[at]))
    {
        ++at;
    }
    return at;
}

// The position after the first terminator at or after from; npos when the text ends first.
std::size_t after(std::string_view text, std::size_t from, std::string_view terminator)
{
    const std::size_t end = text.find(terminator, from);
    return end == npos ? npos : end + terminator.size();
}

// The position after the '>' that ends a document type declaration whose text starts at from: a
// '>' inside its square brackets (the internal subset, brackets nested) does not end it.
std::size_t skipDoctype(std::string_view text, std::size_t from)
{
    int brackets = 0;
    for (std::size_t i = from; i < text.size() && text[i] != '\0'; ++i)
    {
        const char c = text[i];
        if (c == '[')
        {
            ++brackets;
        }
        else if (c == ']' && brackets > 0)
        {
            --brackets;
        }
        else if (c == '>' && brackets == 0)
        {
            return i + 1;
        }
    }
    return npos;
}

// The position after the markup that starts at text[at] with "<?" or "<!": a declaration or
// processing instruction, a comment, a CDATA section, a document type or another "<!" markup;
// npos when the text ends first.
std::size_t skipSpecialMarkup(std::string_view text, std::size_t at)
{
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<?"))
    {
        return after(text, at + 2, "?>");
    }
    if (rest.starts_with("<!--"))
    {
        return after(text, at + 4, "-->");
    }
    if (rest.starts_with("<![CDATA["))
    {
        return after(text, at + 9, "]]>");
    }
    constexpr std::string_view doctype = "<!DOCTYPE";
    if (rest.starts_with(doctype) && rest.size() > doctype.size() && isBlank(rest[doctype.size()]))
    {
        return skipDoctype(text, at + doctype.size() + 1);
    }
    return after(text, at + 2, ">");
}

enum class Tag
{
    Opening,      // <name attributes>
    SelfClosing,  // <name attributes/>
    Closing,      // </name>
};

// The position after the tag that starts at text[at] ('<' neither followed by '?' nor by '!'),
// and which of the three it is; npos where the reader fails on it. Attribute values are in single
// or double quotes and may hold '>'.
std::size_t skipTag(std::string_view text, std::size_t at, Tag& tag)
{
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/')
    {
        tag = Tag::Closing;
        i = skipWhile(text, skipWhile(text, i + 1, isNameChar), isBlank);
        return i < text.size() && text[i] == '>' ? i + 1 : npos;
    }
    const std::size_t name = i;
    i = skipWhile(text, i, isNameChar);
    if (i == name)
    {
        return npos;
    }
    i = skipWhile(text, i, isBlank);
    while (i < text.size() && isAttributeNameChar(text[i]))
    {
        i = skipWhile(text, skipWhile(text, i, isAttributeNameChar), isBlank);
        if (i >= text.size() || text[i] != '=')
        {
            return npos;
        }
        i = skipWhile(text, i + 1, isBlank);
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
        {
            return npos;
        }
        const std::size_t closingQuote = text.find(text[i], i + 1);
        if (closingQuote == npos)
        {
            return npos;
        }
        i = skipWhile(text, closingQuote + 1, isBlank);
    }
    if (text.substr(i).starts_with("/>"))
    {
        tag = Tag::SelfClosing;
        return i + 2;
    }
    if (i < text.size() && text[i] == '>')
    {
        tag = Tag::Opening;
        return i + 1;
    }
    return npos;
}
} // namespace

XmlBoundsResult checkXmlBounds(std::string_view text, std::size_t maxBytes, int maxDepth) noexcept
{
    if (text.size() > maxBytes)
    {
        return XmlBoundsResult::TooLong;
    }
    int depth = 0;
    // Text between markup is data, which runs to the next '<'.
    for (std::size_t at = text.find('<'); at != npos; at = text.find('<', at))
    {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next == '?' || next == '!')
        {
            at = skipSpecialMarkup(text, at);
        }
        else
        {
            Tag tag = Tag::Opening;
            at = skipTag(text, at, tag);
            if (at == npos)
            {
                break;
            }
            if (tag == Tag::Closing)
            {
                // A closing tag outside every element is an error to the reader.
                if (depth == 0)
                {
                    break;
                }
                --depth;
            }
            else if (depth + 1 > maxDepth)
            {
                return XmlBoundsResult::TooDeep;
            }
            else if (tag == Tag::Opening)
            {
                ++depth;
            }
        }
        if (at == npos)
        {
            break;
        }
    }
    return XmlBoundsResult::Within;
}
