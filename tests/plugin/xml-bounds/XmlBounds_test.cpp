// The bounds check against the reader it guards: on texts made of the markup the reader treats
// specially, the check's verdict must agree with the tree the reader builds. The cases of the
// state documents and MivoHost's files are in their own tests.
#include "XmlBounds.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace
{
using boost::property_tree::ptree;

// Element levels of a tree the reader built; attributes, comments and the texts beside child
// elements are kept under keys of their own, which are no elements.
int elementDepth(const ptree& tree)
{
    int depth = 0;
    for (const auto& [key, child] : tree)
    {
        if (key != "<xmlattr>" && key != "<xmlcomment>" && key != "<xmltext>")
        {
            depth = std::max(depth, 1 + elementDepth(child));
        }
    }
    return depth;
}

// The element depth of what the reader reads from text, or -1 when it refuses the text.
int readerDepth(const std::string& text)
{
    std::istringstream stream(text);
    ptree tree;
    try
    {
        boost::property_tree::read_xml(stream, tree);
    }
    catch (const boost::property_tree::xml_parser_error&)
    {
        return -1;
    }
    return elementDepth(tree);
}

// Texts built of what the reader treats specially: names holding quotes, '=' and '<', attribute
// values holding '>' and quotes, comments, CDATA sections and processing instructions holding
// tags, declarations, document types with an internal subset; then, in half of them, one stray
// piece of markup inserted anywhere.
class MarkupMaker
{
public:
    explicit MarkupMaker(unsigned seed) : random_(seed) {}

    std::string document()
    {
        std::string text;
        if (chance(2))
        {
            text += "<?xml version=\"1.0\"?>";
        }
        if (chance(3))
        {
            text += pick(kDoctypes);
        }
        appendElement(text, 1 + static_cast<int>(random_() % 5));
        if (chance(2))
        {
            text.insert(random_() % (text.size() + 1), pick(kStrays));
        }
        return text;
    }

private:
    static constexpr const char* kNames[] = {"a", "b'c", "d=e", "f\"", "g<h", "i='j'"};
    static constexpr const char* kAttributes[] = {"", "", " x='1>2'", " y = \"<a>\"", " z='\"' w=\"'\""};
    static constexpr const char* kBesideElements[] = {"", "text", "<!-- <a><a> -->", "<![CDATA[<a><a>]]>",
                                                      "<?pi <a> ?>", "<!x <a>", "&amp;"};
    static constexpr const char* kDoctypes[] = {"<!DOCTYPE a>", "<!DOCTYPE a [ <!ENTITY e \"> <a '\"> ]>",
                                                "<!DOCTYPE a [ [ > ] <b> ]>"};
    static constexpr const char* kStrays[] = {"<", ">", "/", "'", "\"", "=", "<a>", "</a>", "<a/>", "</>", "<!--",
                                              "-->", "<![CDATA[", "]]>", "<?", "?>", "<!DOCTYPE ", "[", "]"};

    bool chance(unsigned oneIn) { return random_() % oneIn == 0; }

    template <std::size_t size>
    const char* pick(const char* const (&texts)[size])
    {
        return texts[random_() % size];
    }

    // An element `levels` deep at most, a self-closing one among them.
    void appendElement(std::string& text, int levels)
    {
        const std::string name = pick(kNames);
        text += "<" + name + pick(kAttributes);
        if (levels == 1 && chance(2))
        {
            text += "/>";
            return;
        }
        text += ">";
        const int children = levels == 1 ? 0 : 1 + static_cast<int>(random_() % 2);
        for (int child = 0; child < children; ++child)
        {
            text += pick(kBesideElements);
            appendElement(text, levels - 1);
        }
        text += pick(kBesideElements);
        text += "</" + name + ">";
    }

    std::mt19937 random_;
};

TEST(XmlBounds, AgreesWithTheReaderOnSeededRandomMarkup)
{
    MarkupMaker maker(20261214);
    int readWithin = 0;
    int readBeyond = 0;
    for (int round = 0; round < 10000; ++round)
    {
        const std::string text = maker.document();
        const int maxDepth = 1 + round % 4;
        const int depth = readerDepth(text);
        if (depth < 0)
        {
            continue;
        }
        // Within the bounds, the reader never nests deeper; beyond them, it always would.
        const bool within = checkXmlBounds(text, text.size(), maxDepth) == XmlBoundsResult::Within;
        ASSERT_EQ(within, depth <= maxDepth) << "depth " << depth << ", bound " << maxDepth << ": " << text;
        ++(within ? readWithin : readBeyond);
    }
    // The texts must reach both sides of the bound, or the comparison shows nothing.
    EXPECT_GT(readWithin, 1000);
    EXPECT_GT(readBeyond, 1000);
}

TEST(XmlBounds, SizeBoundIsCheckedFirst)
{
    const std::string text = "<a/>";
    EXPECT_EQ(checkXmlBounds(text, text.size(), 1), XmlBoundsResult::Within);
    EXPECT_EQ(checkXmlBounds(text, text.size() - 1, 1), XmlBoundsResult::TooLong);
    EXPECT_EQ(checkXmlBounds("<a><b><c>", 2, 1), XmlBoundsResult::TooLong);
    EXPECT_EQ(checkXmlBounds("<a><b><c>", 9, 1), XmlBoundsResult::TooDeep);
}
} // namespace
