// The bounds a state document's XML text from outside must keep before the recursive reader sees it.
#include "StateDocumentXml.h"

#include "NamedCase.h"
#include "NestedXml.h"

#include <gtest/gtest.h>

#include <boost/property_tree/xml_parser.hpp>

#include <sstream>
#include <string>

namespace
{
// A state document as the plug-in writes it: four levels deep.
std::string writtenDocument()
{
    PluginStateDocument document;
    document.put("PluginState.PluginInfo.Name", "Mv6n Sonequal");
    document.put("PluginState.Parameters.Par0.Value", "0.25");
    document.put("PluginState.DSPChunk.Data", "AwA=");
    std::ostringstream xml;
    boost::property_tree::write_xml(xml, document);
    return xml.str();
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

struct BoundsCase : mivotest::NamedCase
{
    std::string text;
    bool refused;
};

class StateDocumentBounds : public testing::TestWithParam<BoundsCase>
{
};

TEST_P(StateDocumentBounds, AreCheckedBeforeTheReader)
{
    if (GetParam().refused)
    {
        EXPECT_THROW(readStateDocumentXml(GetParam().text), StateDocumentRefused);
    }
    else
    {
        EXPECT_NO_THROW(checkStateDocumentBounds(GetParam().text));
        EXPECT_NO_THROW(readStateDocumentXml(GetParam().text));
    }
}

std::string longDocument()
{
    std::string text = writtenDocument();
    text.insert(text.find("</PluginState>"), std::string(kMaxStateDocumentBytes, ' '));
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StateDocumentBounds,
    testing::Values(
        BoundsCase{{"WrittenByThePlugIn"}, writtenDocument(), false},
        BoundsCase{{"AtTheDepthBound"}, mivotest::nestedXml(kMaxStateDocumentDepth), false},
        BoundsCase{{"OneLevelDeeper"}, mivotest::nestedXml(kMaxStateDocumentDepth + 1), true},
        BoundsCase{{"TenThousandLevels"}, mivotest::nestedXml(10000), true},
        // 50,000 levels: about 350 KB, which overflowed the reader's stack.
        BoundsCase{{"FiftyThousandLevels"}, mivotest::nestedXml(50000), true},
        BoundsCase{{"LongerThanTheSizeBound"}, longDocument(), true},
        // Markup that is no element does not count as a level, nor does a '>' inside a quoted value.
        BoundsCase{{"SelfClosingSiblings"},
                   "<PluginState>" + repeated("<Par a=\"x>y\"/>", kMaxStateDocumentDepth + 4) + "</PluginState>", false},
        BoundsCase{{"CommentsCdataAndDeclarations"},
                   "<?xml version=\"1.0\"?><!DOCTYPE PluginState><!-- " + repeated("<a>", kMaxStateDocumentDepth + 4) +
                       " --><PluginState><![CDATA[" + repeated("<a>", kMaxStateDocumentDepth + 4) + "]]></PluginState>",
                   false},
        BoundsCase{{"SiblingsAtTheBound"},
                   "<PluginState>" + repeated(mivotest::nestedXml(kMaxStateDocumentDepth - 1), 3) + "</PluginState>",
                   false},
        // A self-closing element is a level of its own.
        BoundsCase{{"SelfClosingAtTheBound"},
                   repeated("<a>", kMaxStateDocumentDepth - 1) + "<b/>" + repeated("</a>", kMaxStateDocumentDepth - 1),
                   false},
        BoundsCase{{"SelfClosingOneLevelDeeper"},
                   repeated("<a>", kMaxStateDocumentDepth) + "<b/>" + repeated("</a>", kMaxStateDocumentDepth), true},
        // The reader takes quotes and '=' as part of a name, and skips a document type's internal
        // subset to its closing bracket: nesting behind them counts all the same. 30,000 levels
        // (about 210 KB) overflow the reader's stack.
        BoundsCase{{"QuoteInAnElementName"}, "<PluginState><a'>" + mivotest::nestedXml(30000) + "</a'></PluginState>",
                   true},
        BoundsCase{{"QuoteAfterEqualsInAnElementName"},
                   "<PluginState><a='>" + mivotest::nestedXml(30000) + "</a='></PluginState>", true},
        BoundsCase{{"QuoteInAClosingTag"}, "<PluginState><a></a'>" + mivotest::nestedXml(30000) + "</PluginState>",
                   true},
        BoundsCase{{"DoctypeWithAnInternalSubset"},
                   "<!DOCTYPE PluginState [ <!ENTITY x \"> <a '\"> ]>" + mivotest::nestedXml(30000), true},
        BoundsCase{{"QuoteInNamesAtTheBound"},
                   "<PluginState><a'b>" + mivotest::nestedXml(kMaxStateDocumentDepth - 2) + "</a'b></PluginState>",
                   false},
        BoundsCase{{"DoctypeWithAnInternalSubsetAtTheBound"},
                   "<!DOCTYPE PluginState [ <!ENTITY x \"> <a '\"> ]>" + mivotest::nestedXml(kMaxStateDocumentDepth),
                   false}),
    mivotest::CaseName());

TEST(StateDocumentXml, ReadsWhatTheReaderReads)
{
    const PluginStateDocument document = readStateDocumentXml(writtenDocument());
    EXPECT_EQ(document.get<std::string>("PluginState.Parameters.Par0.Value"), "0.25");
    EXPECT_THROW(readStateDocumentXml("<PluginState><a></PluginState"), boost::property_tree::xml_parser_error);
}
} // namespace
