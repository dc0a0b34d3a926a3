#include "FileInfoLayout.h"

#include "Utf8Text.h"

#include <algorithm>
#include <cstddef>

namespace {

struct Word
{
    std::string text;
    bool lineBreakBefore = false;
};

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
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
            words.push_back({std::string(text.substr(start, at - start)), lineBreak && !words.empty()});
            lineBreak = false;
        }
        if (at < text.size() && text[at] == '\n') {
            lineBreak = true;
        }
        start = at + 1;
    }
    return words;
}

// The words wrapped greedily; empty when they take more than `lineCount` lines or a word alone is
// wider than `width`.
std::vector<std::string> wrap(const std::vector<Word>& words, double width, std::size_t lineCount,
                              const TextWidth& widthOf)
{
    std::vector<std::string> lines;
    std::string line;
    for (const Word& word : words) {
        if (!line.empty() && !word.lineBreakBefore) {
            std::string longer = line + ' ' + word.text;
            if (widthOf(longer) <= width) {
                line = std::move(longer);
                continue;
            }
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        if (lines.size() >= lineCount || widthOf(word.text) > width) {
            return {};
        }
        line = word.text;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// The longest start of `text`, at a character boundary, that fits `width` with `cue` after it.
std::string fittingStart(const std::string& text, std::string_view cue, double width, const TextWidth& widthOf)
{
    std::string start = text;
    while (!start.empty() && widthOf(start + std::string(cue)) > width) {
        std::size_t end = start.size() - 1;
        while (end > 0 && isContinuationByte(start[end])) {
            --end;
        }
        start.erase(end);
    }
    return start;
}

// The whole words that fit, then the cue on the last line.
std::vector<std::string> shortened(const std::vector<Word>& words, double width, std::size_t lineCount,
                                   const TextWidth& widthOf)
{
    const std::string cue(kFileInfoMoreCue);
    std::vector<std::string> lines;
    std::string line;
    for (const Word& word : words) {
        const bool last = lines.size() + 1 == lineCount;
        const std::string longer = line.empty() ? word.text : line + ' ' + word.text;
        // On the last line a word must leave room for the cue.
        const std::string tried = last ? longer + ' ' + cue : longer;
        if ((line.empty() || !word.lineBreakBefore) && widthOf(tried) <= width) {
            line = longer;
            continue;
        }
        if (last) {
            break;
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
        // The same word again at the start of the next line.
        const bool nowLast = lines.size() + 1 == lineCount;
        if (widthOf(nowLast ? word.text + ' ' + cue : word.text) <= width) {
            line = word.text;
            continue;
        }
        // Too wide for the line with what follows it: its start ends the shown text.
        line = word.text;
        break;
    }
    if (line.empty() && lines.empty() && !words.empty()) {
        line = words.front().text;
    }
    if (widthOf(line + ' ' + cue) > width) {
        line = fittingStart(line, cue, width, widthOf);
        lines.push_back(line + cue);
    } else {
        lines.push_back(line.empty() ? cue : line + ' ' + cue);
    }
    return lines;
}

} // namespace

FileInfoLines layOutFileInfo(std::string_view text, double width, std::size_t lineCount, const TextWidth& widthOf)
{
    const std::vector<Word> words = wordsOf(mivokit::toValidUtf8(text));
    if (words.empty() || !(width > 0)) {
        return {};
    }
    lineCount = std::max<std::size_t>(lineCount, 1);
    if (std::vector<std::string> lines = wrap(words, width, lineCount, widthOf); !lines.empty()) {
        return {std::move(lines), true};
    }
    return {shortened(words, width, lineCount, widthOf), false};
}
