// How a message fits into the file-information field: over its lines, with the middle of a long
// file name left out when nothing else helps, never a cut through the sentence.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The font size and the lines to draw, top to bottom; each line fits the width.
struct FileInfoLines
{
    double fontSize = 0;
    std::vector<std::string> lines;
};

// The advance width of `text` at `fontSize` pixels.
using TextWidth = std::function<double(std::string_view text, double fontSize)>;

// The field's smallest font: a second line is worth a smaller font down to this size, a third is
// not (the field is 21 pixels high).
inline constexpr double kFileInfoSmallestFont = 8.5;

// Lays `text` (UTF-8, words split at spaces, lines at '\n') out in a box of `width` by `height`
// pixels, at `fontSize` or smaller, where a line of a font of size s is s * lineHeightPerPixel high.
// In this order of preference:
// 1. the whole text on one line at `fontSize`;
// 2. wrapped at spaces over as many lines as the height takes, each line count with the largest
//    font (no larger than `fontSize`, no smaller than kFileInfoSmallestFont) whose lines fit the
//    height, fewest lines first;
// 3. at the most lines, the middle of the longest words (file names, paths: 12 characters or
//    more) replaced by "…", as little as makes the text fit, longest word first, down to 8
//    characters each;
// 4. only when even that does not fit: the lines that fit, the last one ending in "…".
// Empty text: no lines.
FileInfoLines layOutFileInfo(std::string_view text, double width, double height, double fontSize,
                             double lineHeightPerPixel, const TextWidth& widthOf);
