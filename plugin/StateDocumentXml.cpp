/*
 * Guards the one reader of outside state-document XML: the text's length and nesting depth are
 * checked first, and only a text within both bounds is copied into a stream and parsed into a
 * property tree with the caller's flags.
 */
#include "StateDocumentXml.h"

#include "XmlBounds.h"

#include <boost/property_tree/xml_parser.hpp>

#include <sstream>
#include <string>

void checkStateDocumentBounds(std::string_view text)
{
    switch (checkXmlBounds(text, kMaxStateDocumentBytes, kMaxStateDocumentDepth))
    {
    case XmlBoundsResult::Within:
        return;
    case XmlBoundsResult::TooLong:
        throw StateDocumentRefused("a state document longer than " + std::to_string(kMaxStateDocumentBytes) + " bytes");
    case XmlBoundsResult::TooDeep:
        throw StateDocumentRefused("a state document nested deeper than " + std::to_string(kMaxStateDocumentDepth) +
                                   " elements");
    }
}

PluginStateDocument readStateDocumentXml(std::string_view text, int flags)
{
    checkStateDocumentBounds(text);
    // read_xml reads from a stream, so the view is copied into an owned string first.
    std::istringstream stream{std::string(text)};
    PluginStateDocument document;
    boost::property_tree::read_xml(stream, document, flags);
    return document;
}
