#pragma once

#include "Wide_Text_List.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Rows of separated, quoted items: a text of several lines, each line a
// Wide_Text_List. Line breaks inside quotes belong to the item.
//
// A plain value type; one object belongs to one thread at a time.
class Wide_Text_Table
{
public:
    // Which separator setSeparator changes.
    static constexpr int rowSeparatorKind = 0;
    static constexpr int columnSeparatorKind = 1;
    static constexpr int quoteKind = 2;

    // No rows; row separator CR LF, column separator ";", quote "\"", no item limit.
    Wide_Text_Table() = default;

    // which: 0 the row separator, 1 the column separator (also given to every
    // row already present), 2 the quote (for rows made from now on). Other
    // values change nothing.
    void setSeparator(int which, std::u16string_view text);

    // Replaces the rows by the lines of text. With the row separator CR LF the
    // text's own line break is used: its first CR or LF decides (LF alone gives
    // LF, CR LF gives CR LF, CR alone gives CR). A line break between quotes
    // does not end a row. Each row is parsed with the table's column
    // separator, quote and item limit. A text ending in a line break has no
    // empty last row.
    void parse(std::u16string_view text);

    // Appends a copy of row with the table's column separator, quote and item limit.
    void appendRow(const Wide_Text_List& row);

    // Gives row index the items of row, first appending empty rows up to index.
    void setRow(std::size_t index, const Wide_Text_List& row);

    const std::vector<Wide_Text_List>& rows() const { return rows_; }

    // The item limit given to every row made from now on.
    void setItemLimit(std::uint64_t itemLimit) { itemLimit_ = itemLimit; }

private:
    Wide_Text_List emptyRow() const;

    std::vector<Wide_Text_List> rows_;
    std::u16string rowSeparator_ = u"\r\n";
    std::u16string columnSeparator_ = u";";
    std::u16string quote_ = u"\"";
    std::uint64_t itemLimit_ = Wide_Text_List::noLimit;
};
