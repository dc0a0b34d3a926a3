#pragma once

#include <string>
#include <string_view>

// One of the text streams in which the file handler tells what it did: UTF-8
// lines, each ending in "\n". Held in memory and complete after every line;
// the owner reads it whole, empties it or takes single lines back out.
//
// A plain value type; one object belongs to one thread at a time.
class TextStream
{
public:
    // Appends line and "\n".
    void writeLine(std::string_view line);
    // Appends text without a line end (a stream that holds one text).
    void write(std::string_view text) { text_.append(text); }

    // Removes the first occurrence of text (which may span lines); returns
    // whether there was one.
    bool removeFirst(std::string_view text);

    void clear() { text_.clear(); }
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};
