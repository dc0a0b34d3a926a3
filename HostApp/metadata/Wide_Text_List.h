#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A list of texts that reads and writes one separated line, items that hold the
// separator, the quote or a line break written between quotes (a quote inside
// doubled): with the defaults, {"a;b", "c", "say \"hi\""} is the line
// "a;b";c;"say ""hi""".
//
// A plain value type; one object belongs to one thread at a time.
class Wide_Text_List
{
public:
    // Item limit that means "no limit".
    static constexpr std::uint64_t noLimit = ~std::uint64_t{0};

    // No items, separator ";", quote "\"", no item limit.
    Wide_Text_List() = default;
    // The items of one line (see parse), with the default separator and quote.
    explicit Wide_Text_List(std::u16string_view text);

    // Takes the other list's items; this list keeps its separator, quote and limit.
    void assign(const Wide_Text_List& other);

    // Replaces the items by those of one line. An item that starts with the
    // quote runs to the first quote that is not doubled (or to the end), with
    // every doubled quote made single; the separator after it is skipped. Any
    // other item runs to the next separator or the end. Items beyond the item
    // limit are dropped. A line ending in a separator has no empty last item.
    void parse(std::u16string_view text);

    // One line: the items joined by the separator, quoted where they must be.
    // An empty list gives an empty text.
    std::u16string join() const;

    std::vector<std::u16string>& items() { return items_; }
    const std::vector<std::u16string>& items() const { return items_; }

    const std::u16string& separator() const { return separator_; }
    void setSeparator(std::u16string_view separator) { separator_ = separator; }
    const std::u16string& quote() const { return quote_; }
    void setQuote(std::u16string_view quote) { quote_ = quote; }
    std::uint64_t itemLimit() const { return itemLimit_; }
    void setItemLimit(std::uint64_t itemLimit) { itemLimit_ = itemLimit; }

private:
    std::vector<std::u16string> items_;
    std::u16string separator_ = u";";
    std::u16string quote_ = u"\"";
    std::uint64_t itemLimit_ = noLimit; // parse keeps at most this many items
};
