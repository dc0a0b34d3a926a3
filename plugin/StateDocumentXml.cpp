#include "StateDocumentXml.h"

#include <boost/property_tree/xml_parser.hpp>

#include <sstream>
#include <string>

namespace
{
// Where the markup that starts at text[at] ("<!--", "<?", "<![CDATA[" or "<!") ends: the position
// after its terminator, or npos when the text ends first.
std::size_t skipSpecialMarkup(std::string_view text, std::size_t at)
{
    const std::string_view rest = text.substr(at);
    const auto after = [&](std::string_view terminator) {
        const std::size_t end = text.find(terminator, at);
        return end == std::string_view::npos ? end : end + terminator.size();
    };
    if (rest.starts_with("<!--"))
    {
        return after("-->");
    }
    if (rest.starts_with("<![CDATA["))
    {
        return after("]]>");
    }
    if (rest.starts_with("<?"))
    {
        return after("?>");
    }
    return after(">"); // <!DOCTYPE ...> and other declarations
}

// The position after the '>' that closes the tag starting at text[at], skipping quoted attribute
// values; npos when the text ends first. selfClosing tells whether it ends in "/>".
std::size_t skipTag(std::string_view text, std::size_t at, bool& selfClosing)
{
    char quote = '\0';
    for (std::size_t i = at + 1; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote != '\0')
        {
            quote = c == quote ? '\0' : quote;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '>')
        {
            selfClosing = text[i - 1] == '/';
            return i + 1;
        }
    }
    return std::string_view::npos;
}
} // namespace

void checkStateDocumentBounds(std::string_view text)
{
    if (text.size() > kMaxStateDocumentBytes)
    {
        throw StateDocumentRefused("a state document longer than " + std::to_string(kMaxStateDocumentBytes) + " bytes");
    }
    int depth = 0;
    std::size_t at = text.find('<');
    while (at != std::string_view::npos && at + 1 < text.size())
    {
        const char next = text[at + 1];
        std::size_t end = 0;
        if (next == '!' || next == '?')
        {
            end = skipSpecialMarkup(text, at);
        }
        else
        {
            bool selfClosing = false;
            end = skipTag(text, at, selfClosing);
            if (next == '/')
            {
                --depth;
            }
            else if (!selfClosing && ++depth > kMaxStateDocumentDepth)
            {
                throw StateDocumentRefused("a state document nested deeper than " +
                                           std::to_string(kMaxStateDocumentDepth) + " elements");
            }
        }
        // Unterminated markup is the reader's to report.
        if (end == std::string_view::npos)
        {
            return;
        }
        at = text.find('<', end);
    }
}

PluginStateDocument readStateDocumentXml(std::string_view text, int flags)
{
    checkStateDocumentBounds(text);
    std::istringstream stream{std::string(text)};
    PluginStateDocument document;
    boost::property_tree::read_xml(stream, document, flags);
    return document;
}
