/*
 * Splits a text into rows of Wide_Text_List. parse finds each row's end with a quoted-state flag,
 * so a line break inside quotes stays in the row, then gives that row's text to a list made by
 * emptyRow with the table's column separator, quote and item limit. appendRow and setRow copy only
 * items into such lists.
 */
#include "Wide_Text_Table.h"

namespace
{
// The line break a text uses, judged by its first CR or LF; CR LF when it has none.
std::u16string_view detectLineBreak(std::u16string_view text)
{
    const std::size_t first = text.find_first_of(u"\r\n");
    if (first == std::u16string_view::npos)
    {
        return u"\r\n";
    }
    if (text[first] == u'\n')
    {
        return u"\n";
    }
    // A CR counts as CR LF only when LF follows at once; a CR at the very end gives CR.
    if (first + 1 < text.size() && text[first + 1] == u'\n')
    {
        return u"\r\n";
    }
    return u"\r";
}
} // namespace

void Wide_Text_Table::setSeparator(int which, std::u16string_view text)
{
    switch (which)
    {
    case rowSeparatorKind:
        rowSeparator_ = text;
        break;
    case columnSeparatorKind:
        columnSeparator_ = text;
        // Existing rows take the new column separator so a later join writes with it; the quote is
        // not passed on to them.
        for (Wide_Text_List& row : rows_)
        {
            row.setSeparator(text);
        }
        break;
    case quoteKind:
        quote_ = text;
        break;
    default:
        break;
    }
}

void Wide_Text_Table::parse(std::u16string_view text)
{
    rows_.clear();
    // Any row separator other than CR LF is taken literally: with "\n", a CR before it stays in
    // the row.
    const std::u16string_view lineBreak = rowSeparator_ == u"\r\n" ? detectLineBreak(text) : rowSeparator_;
    std::size_t position = 0;
    while (position < text.size())
    {
        // A quote toggles the quoted state; a doubled quote toggles it twice and so
        // leaves it as it was.
        bool inQuotes = false;
        std::size_t rowEnd = position;
        while (rowEnd < text.size())
        {
            const std::u16string_view rest = text.substr(rowEnd);
            if (!quote_.empty() && rest.starts_with(quote_))
            {
                inQuotes = !inQuotes;
                rowEnd += quote_.size();
            }
            else if (!inQuotes && !lineBreak.empty() && rest.starts_with(lineBreak))
            {
                break;
            }
            else
            {
                ++rowEnd;
            }
        }
        Wide_Text_List row = emptyRow();
        row.parse(text.substr(position, rowEnd - position));
        rows_.push_back(std::move(row));
        // After the last row rowEnd is size(), so position passes the end. An unclosed quote runs
        // the row to the end of the text.
        position = rowEnd + lineBreak.size();
    }
}

void Wide_Text_Table::appendRow(const Wide_Text_List& row)
{
    Wide_Text_List copy = emptyRow();
    copy.assign(row);
    rows_.push_back(std::move(copy));
}

void Wide_Text_Table::setRow(std::size_t index, const Wide_Text_List& row)
{
    // e.g. setRow(3, r) on a one-row table appends rows 1 to 3 without items, then gives row 3 the
    // items of r.
    while (rows_.size() <= index)
    {
        rows_.push_back(emptyRow());
    }
    rows_[index].assign(row);
}

Wide_Text_List Wide_Text_Table::emptyRow() const
{
    Wide_Text_List row;
    row.setSeparator(columnSeparator_);
    row.setQuote(quote_);
    row.setItemLimit(itemLimit_);
    return row;
}
