#include "FileInfoLayout.h"

#include "Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr std::size_t kElidableLength = 12;  // characters: shorter words are the sentence's own
constexpr std::size_t kShortestElided = 8;   // characters kept of an elided word, "…" included
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// A word and, once elided, the characters it keeps.
struct Word
{
    std::string text;
    std::size_t length = 0;  // characters
    std::size_t kept = 0;    // characters shown, "…" counted as one; length when whole
    bool lineBreakBefore = false;
};

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

// Byte offset of character `index` (text.size() past the end).
std::size_t byteOffset(std::string_view text, std::size_t index)
{
    std::size_t seen = 0;
    for (std::size_t offset = 0; offset < text.size(); ++offset) {
        if (!isContinuationByte(text[offset]) && seen++ == index) {
            return offset;
        }
    }
    return text.size();
}

// The word as shown: whole, or its first and last characters around "…"; the end, which holds a
// file name's extension, keeps the smaller half.
std::string shown(const Word& word)
{
    if (word.kept >= word.length) {
        return word.text;
    }
    const std::size_t keep = word.kept - 1;
    const std::size_t tail = keep / 2;
    const std::size_t head = keep - tail;
    return word.text.substr(0, byteOffset(word.text, head)) + std::string(kEllipsis) +
           word.text.substr(byteOffset(word.text, word.length - tail));
}

std::vector<Word> wordsOf(std::string_view text)
{
    std::vector<Word> words;
    bool lineBreak = false;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != ' ' && text[at] != '\n' && text[at] != '\r') {
            continue;
        }
        if (at > start) {
            Word word;
            word.text = std::string(text.substr(start, at - start));
            word.length = characterCount(word.text);
            word.kept = word.length;
            word.lineBreakBefore = lineBreak && !words.empty();
            words.push_back(std::move(word));
            lineBreak = false;
        }
        if (at < text.size() && text[at] == '\n') {
            lineBreak = true;
        }
        start = at + 1;
    }
    return words;
}

// The words wrapped greedily at `fontSize`; empty when a line would hold more than `maxLines` or a
// word alone is wider than `width`.
std::vector<std::string> wrap(const std::vector<Word>& words, double width, double fontSize, std::size_t maxLines,
                              const TextWidth& widthOf)
{
    std::vector<std::string> lines;
    std::string line;
    for (const Word& word : words) {
        const std::string piece = shown(word);
        if (!line.empty() && !word.lineBreakBefore) {
            const std::string longer = line + ' ' + piece;
            if (widthOf(longer, fontSize) <= width) {
                line = longer;
                continue;
            }
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        if (lines.size() >= maxLines || widthOf(piece, fontSize) > width) {
            return {};
        }
        line = piece;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// Shortens the longest words in turn, each by as little as lets the text fit; the lines once it
// fits, else empty (every elidable word at its shortest).
std::vector<std::string> elideToFit(std::vector<Word>& words, double width, double fontSize, std::size_t maxLines,
                                    const TextWidth& widthOf)
{
    for (;;) {
        Word* longest = nullptr;
        for (Word& word : words) {
            if (word.length >= kElidableLength && word.kept > kShortestElided &&
                (longest == nullptr || word.kept > longest->kept)) {
                longest = &word;
            }
        }
        if (longest == nullptr) {
            return {};
        }
        // The most characters that still fit, between the shortest form and one less than now.
        std::size_t low = kShortestElided;
        std::size_t high = std::min(longest->kept, longest->length - 1);
        longest->kept = low;
        if (wrap(words, width, fontSize, maxLines, widthOf).empty()) {
            continue;  // not enough alone: the next longest word goes too
        }
        while (low < high) {
            const std::size_t middle = (low + high + 1) / 2;
            longest->kept = middle;
            if (wrap(words, width, fontSize, maxLines, widthOf).empty()) {
                high = middle - 1;
            } else {
                low = middle;
            }
        }
        longest->kept = low;
        return wrap(words, width, fontSize, maxLines, widthOf);
    }
}

// The lines that fit, the last one cut to end in "…".
std::vector<std::string> cutToFit(const std::vector<Word>& words, double width, double fontSize, std::size_t maxLines,
                                  const TextWidth& widthOf)
{
    std::vector<std::string> lines;
    std::string line;
    for (const Word& word : words) {
        const std::string piece = shown(word);
        const std::string longer = line.empty() ? piece : line + ' ' + piece;
        if (!word.lineBreakBefore && widthOf(longer, fontSize) <= width) {
            line = longer;
            continue;
        }
        if (lines.size() + 1 == maxLines) {
            line = longer;
            break;
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        line = piece;
    }
    while (!line.empty() && widthOf(line + std::string(kEllipsis), fontSize) > width) {
        std::size_t end = line.size() - 1;
        while (end > 0 && isContinuationByte(line[end])) {
            --end;
        }
        line.erase(end);
    }
    lines.push_back(line + std::string(kEllipsis));
    return lines;
}

} // namespace

FileInfoLines layOutFileInfo(std::string_view text, double width, double height, double fontSize,
                             double lineHeightPerPixel, const TextWidth& widthOf)
{
    std::vector<Word> words = wordsOf(mivokit::toValidUtf8(text));
    if (words.empty() || !(width > 0) || !(fontSize > 0) || !(lineHeightPerPixel > 0)) {
        return {};
    }
    const auto sizeFor = [&](std::size_t lines) {
        return std::min(fontSize, height / static_cast<double>(lines) / lineHeightPerPixel);
    };
    std::size_t mostLines = 1;
    while (sizeFor(mostLines + 1) >= kFileInfoSmallestFont) {
        ++mostLines;
    }
    for (std::size_t lines = 1; lines <= mostLines; ++lines) {
        std::vector<std::string> wrapped = wrap(words, width, sizeFor(lines), lines, widthOf);
        if (!wrapped.empty()) {
            return {sizeFor(lines), std::move(wrapped)};
        }
    }
    const double smallest = sizeFor(mostLines);
    std::vector<std::string> elided = elideToFit(words, width, smallest, mostLines, widthOf);
    if (!elided.empty()) {
        return {smallest, std::move(elided)};
    }
    return {smallest, cutToFit(words, width, smallest, mostLines, widthOf)};
}
