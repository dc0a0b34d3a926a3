/*
 * Reads and writes one separated, quoted line as a vector of items. parse collects a quoted item
 * piece by piece between quotes and an unquoted one up to the next separator. join is the inverse:
 * it quotes only where parse would otherwise split or misread, and doubles each inner quote.
 */
#include "Wide_Text_List.h"

Wide_Text_List::Wide_Text_List(std::u16string_view text)
{
    parse(text);
}

void Wide_Text_List::assign(const Wide_Text_List& other)
{
    // Copying the vector rather than the object is what lets a table's rows keep their own
    // separator and quote.
    items_ = other.items_;
}

void Wide_Text_List::parse(std::u16string_view text)
{
    items_.clear();
    std::size_t position = 0;
    while (position < text.size())
    {
        std::u16string item;
        // An empty quote turns quoting off; starts_with an empty text would match every item.
        if (!quote_.empty() && text.substr(position).starts_with(quote_))
        {
            std::size_t cursor = position + quote_.size();
            while (true)
            {
                const std::size_t next = text.find(quote_, cursor);
                if (next == std::u16string_view::npos)
                {
                    // No closing quote: the rest of the line, separators included, becomes the
                    // item.
                    item.append(text.substr(cursor));
                    position = text.size();
                    break;
                }
                item.append(text.substr(cursor, next - cursor));
                const std::size_t afterQuote = next + quote_.size();
                // e.g. "a""b" finds the quote after a, sees a second one, appends one quote and
                // resumes after both, giving a"b.
                if (text.substr(afterQuote).starts_with(quote_))
                {
                    item.append(quote_);
                    cursor = afterQuote + quote_.size();
                    continue;
                }
                // Steps over the closing quote and the separator length after it without looking
                // at those characters.
                position = afterQuote + separator_.size();
                break;
            }
        }
        else
        {
            // An empty separator would be found at every position, so it makes the rest of the
            // text one item.
            const std::size_t next =
                separator_.empty() ? std::u16string_view::npos : text.find(separator_, position);
            if (next == std::u16string_view::npos)
            {
                item.assign(text.substr(position));
                position = text.size();
            }
            else
            {
                item.assign(text.substr(position, next - position));
                // A separator at the very end leaves position at size(), so "a;" gives one item.
                position = next + separator_.size();
            }
        }
        // Items past the limit are still scanned so position advances; they are only not stored.
        if (items_.size() < itemLimit_)
        {
            items_.push_back(std::move(item));
        }
    }
}

std::u16string Wide_Text_List::join() const
{
    std::u16string line;
    for (std::size_t index = 0; index < items_.size(); ++index)
    {
        if (index > 0)
        {
            line.append(separator_);
        }
        const std::u16string& item = items_[index];
        const bool needsQuotes = (!separator_.empty() && item.find(separator_) != std::u16string::npos)
                                 || item.find(quote_) != std::u16string::npos
                                 || item.find_first_of(u"\r\n") != std::u16string::npos;
        if (!needsQuotes || quote_.empty())
        {
            line.append(item);
            continue;
        }
        line.append(quote_);
        std::size_t start = 0;
        // Each found quote is copied with the text before it and then written once more: a"b
        // becomes "a""b".
        for (std::size_t found = item.find(quote_); found != std::u16string::npos;
             found = item.find(quote_, start))
        {
            line.append(item, start, found + quote_.size() - start);
            line.append(quote_);
            start = found + quote_.size();
        }
        line.append(item, start);
        line.append(quote_);
    }
    return line;
}
