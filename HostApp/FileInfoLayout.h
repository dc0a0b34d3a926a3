// How a message fits into the file-information field: whole at the field's own font size, or, when
// it does not, its first words followed by a cue that the whole text is a click away. The font is
// never made smaller and no word is ever shortened: a name shown is the name as it is.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The lines to draw, top to bottom, each within the width, and whether they hold the whole text.
struct FileInfoLines
{
    std::vector<std::string> lines;
    bool whole = true;  // false: the last line ends in kFileInfoMoreCue
};

// The advance width of `text` at the field's font.
using TextWidth = std::function<double(std::string_view text)>;

// Ends the last line of a message that does not fit: the rest is behind a click on the field.
inline constexpr std::string_view kFileInfoMoreCue = "\xE2\x80\xA6 (click for all)";

// Lays `text` (UTF-8, words split at spaces, lines at '\n') out over `lineCount` lines (at least
// one) of `width` pixels:
// - wrapped at spaces, when every word fits and the lines are enough: the whole text;
// - otherwise the words that fit whole, in order, with kFileInfoMoreCue after them on the last
//   line; a first word wider than the line alone is shown up to a character boundary.
// Bytes that are not UTF-8 become U+FFFD. Empty text: no lines.
FileInfoLines layOutFileInfo(std::string_view text, double width, std::size_t lineCount, const TextWidth& widthOf);
