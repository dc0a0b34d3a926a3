/*
 * Tests Wide_Text_List, which joins items into one line and splits a line back into items, and
 * Wide_Text_Table, which splits text into rows of such lists. Without any set-up, lists use ';' as
 * the separator and '"' as the quote. An item holding the separator, the quote or a line break is
 * wrapped in quotes, with each inner quote doubled, so that parse gives the same items back. The
 * table picks its row break from the text, passes its column separator and item limit on to its
 * rows, and pads with empty rows when asked to set a row past its end.
 */
#include "Wide_Text_List.h"
#include "Wide_Text_Table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
using Items = std::vector<std::u16string>;

// Assigns straight into items(), which must return a modifiable reference; the separator and quote
// keep their defaults.
Wide_Text_List listOf(const Items& items)
{
    Wide_Text_List list;
    list.items() = items;
    return list;
}

TEST(WideTextList, ItemsHoldingSeparatorOrQuoteAreQuotedAndParseBack)
{
    const Wide_Text_List list = listOf({u"a;b", u"c", u"say \"hi\""});
    const std::u16string line = list.join();
    // "a;b" holds the separator and "say \"hi\"" holds quotes, so both are wrapped, and the inner
    // quotes become "" pairs; "c" stays bare.
    EXPECT_EQ(line, u"\"a;b\";c;\"say \"\"hi\"\"\"");
    EXPECT_EQ(Wide_Text_List(line).items(), list.items());
}

TEST(WideTextList, LineBreaksAreQuotedAndEmptyItemsAreNot)
{
    // A lone CR is enough to quote an item; an empty item is written as nothing, which gives the
    // two adjacent separators.
    EXPECT_EQ(listOf({u"one\r\ntwo", u"", u"x\ny", u"cr\r"}).join(), u"\"one\r\ntwo\";;\"x\ny\";\"cr\r\"");
    EXPECT_EQ(Wide_Text_List().join(), u"");
}

TEST(WideTextList, OwnSeparatorAndQuoteApplyToJoinAndParse)
{
    Wide_Text_List list = listOf({u"a, b", u"it's", u"c"});
    list.setSeparator(u", ");
    list.setQuote(u"'");
    const std::u16string line = list.join();
    // "a, b" holds the two-character separator, and the ' in "it's" is doubled inside the quotes.
    EXPECT_EQ(line, u"'a, b', 'it''s', c");
    // The parsing list needs the same separator and quote; with the defaults, the line would split
    // differently.
    Wide_Text_List back;
    back.setSeparator(u", ");
    back.setQuote(u"'");
    back.parse(line);
    EXPECT_EQ(back.items(), list.items());
}

struct ParseCase
{
    const char* name;
    std::u16string line;
    // The most items parse keeps; noLimit keeps them all.
    std::uint64_t itemLimit;
    Items items;
};

// Gives PrintToStringParamName the case's name, so each name must be a valid, unique test name.
std::ostream& operator<<(std::ostream& out, const ParseCase& testCase)
{
    return out << testCase.name;
}

class WideTextListParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(WideTextListParse, SplitsOneLine)
{
    const ParseCase& c = GetParam();
    Wide_Text_List list;
    list.setItemLimit(c.itemLimit);
    list.parse(c.line);
    EXPECT_EQ(list.items(), c.items);
}

constexpr std::uint64_t noLimit = Wide_Text_List::noLimit;

// A trailing separator adds no item but a leading one does; an unclosed quote takes the rest of
// the line, separators included; a quote in the middle of a bare item is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextListParse,
    testing::Values(ParseCase{"Empty", u"", noLimit, {}},
                    ParseCase{"Plain", u"a;b;c", noLimit, {u"a", u"b", u"c"}},
                    ParseCase{"EmptyItemInside", u"a;;b", noLimit, {u"a", u"", u"b"}},
                    ParseCase{"TrailingSeparatorAddsNoItem", u"a;", noLimit, {u"a"}},
                    ParseCase{"LeadingSeparator", u";a", noLimit, {u"", u"a"}},
                    ParseCase{"QuotedSeparator", u"\"x;y\";z", noLimit, {u"x;y", u"z"}},
                    ParseCase{"QuotedEmpty", u"\"\";z", noLimit, {u"", u"z"}},
                    ParseCase{"DoubledQuotesOnly", u"\"\"\"\"", noLimit, {u"\""}},
                    ParseCase{"UnclosedQuoteRunsToTheEnd", u"\"abc;d", noLimit, {u"abc;d"}},
                    ParseCase{"QuoteInsideAPlainItemIsKept", u"ab\"c;d", noLimit, {u"ab\"c", u"d"}},
                    ParseCase{"ItemLimitDropsTheRest", u"a;b;c", 2, {u"a", u"b"}},
                    ParseCase{"ZeroItemLimit", u"a;b", 0, {}}),
    testing::PrintToStringParamName());

// assign copies only the items, so the join uses the target's "," and not the source's ';'.
TEST(WideTextList, AssignTakesItemsButKeepsOwnSeparator)
{
    Wide_Text_List commas;
    commas.setSeparator(u",");
    commas.assign(listOf({u"a", u"b"}));
    EXPECT_EQ(commas.join(), u"a,b");
}

// Turns the rows into plain item vectors, so that whole tables compare with one EXPECT_EQ.
std::vector<Items> itemsOf(const Wide_Text_Table& table)
{
    std::vector<Items> rows;
    for (const Wide_Text_List& row : table.rows())
    {
        rows.push_back(row.items());
    }
    return rows;
}

struct TableCase
{
    const char* name;
    std::u16string text;
    std::vector<Items> rows;
};

std::ostream& operator<<(std::ostream& out, const TableCase& testCase)
{
    return out << testCase.name;
}

class WideTextTableParse : public testing::TestWithParam<TableCase>
{
};

TEST_P(WideTextTableParse, CutsRowsAtTheTextsOwnLineBreak)
{
    Wide_Text_Table table;
    table.parse(GetParam().text);
    EXPECT_EQ(itemsOf(table), GetParam().rows);
}

// A line break inside quotes stays in the item, and a final break adds no row. In the
// doubled-quote case, each "" is a literal quote, so the \n after hi stays in the first item. An
// empty line gives a row with no items, not one empty item.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextTableParse,
    testing::Values(
        TableCase{"LfWithAQuotedLineBreak", u"a;\"x\ny\"\nb;c\n", {{u"a", u"x\ny"}, {u"b", u"c"}}},
        TableCase{"CrLf", u"a;b\r\nc\r\n", {{u"a", u"b"}, {u"c"}}},
        TableCase{"CrAlone", u"a\rb", {{u"a"}, {u"b"}}},
        // The first break decides: in an LF text a CR is an ordinary character.
        TableCase{"FirstBreakDecides", u"a\nb\r\nc", {{u"a"}, {u"b\r"}, {u"c"}}},
        TableCase{"DoubledQuoteDoesNotCloseTheQuotedPart",
                  u"\"say \"\"hi\n\"\"\";x\ny",
                  {{u"say \"hi\n\"", u"x"}, {u"y"}}},
        TableCase{"EmptyLineIsAnEmptyRow", u"a\n\nb", {{u"a"}, {}, {u"b"}}},
        TableCase{"NoBreak", u"a;b", {{u"a", u"b"}}},
        TableCase{"Empty", u"", {}}),
    testing::PrintToStringParamName());

// With "|" set as the row separator, \n is an ordinary character and stays inside the item "c\nd".
TEST(WideTextTable, GivenRowSeparatorOtherThanCrLfIsUsedAsItStands)
{
    Wide_Text_Table table;
    table.setSeparator(Wide_Text_Table::rowSeparatorKind, u"|");
    table.setSeparator(Wide_Text_Table::columnSeparatorKind, u",");
    table.parse(u"a,b|c\nd");
    EXPECT_EQ(itemsOf(table), (std::vector<Items>{{u"a", u"b"}, {u"c\nd"}}));
}

// Changing the column separator after parse reaches the rows already parsed and the rows appended
// later.
TEST(WideTextTable, ColumnSeparatorReachesRowsAlreadyPresent)
{
    Wide_Text_Table table;
    table.parse(u"a;b\nc");
    table.setSeparator(Wide_Text_Table::columnSeparatorKind, u",");
    EXPECT_EQ(table.rows()[0].join(), u"a,b");
    table.appendRow(listOf({u"d", u"e"}));
    EXPECT_EQ(table.rows()[2].join(), u"d,e");
}

TEST(WideTextTable, AppendedRowsTakeTheTablesItemLimitForLaterParsing)
{
    Wide_Text_Table table;
    table.setItemLimit(2);
    table.appendRow(listOf({u"a"}));
    // The copy of the appended row still carries the limit of 2, so its own parse drops "z".
    Wide_Text_List row = table.rows()[0];
    row.parse(u"x;y;z");
    EXPECT_EQ(row.items(), (Items{u"x", u"y"}));
}

TEST(WideTextTable, SetRowBeyondTheEndAppendsEmptyRowsFirst)
{
    Wide_Text_Table table;
    table.setSeparator(Wide_Text_Table::columnSeparatorKind, u",");
    // Setting row 2 of an empty table first appends rows 0 and 1 with no items; the new row joins
    // with the table's ",".
    table.setRow(2, listOf({u"a", u"b"}));
    EXPECT_EQ(itemsOf(table), (std::vector<Items>{{}, {}, {u"a", u"b"}}));
    EXPECT_EQ(table.rows()[2].join(), u"a,b");
    // An index inside the table replaces that row in place and leaves the others as they were.
    table.setRow(0, listOf({u"z"}));
    EXPECT_EQ(itemsOf(table), (std::vector<Items>{{u"z"}, {}, {u"a", u"b"}}));
}
} // namespace
