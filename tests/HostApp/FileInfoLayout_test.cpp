// How the file-information field fits a message into its 197 x 21 pixels: a table of messages over
// a font of fixed advance, where every width is known, and the two messages that were cut before,
// laid out in the field's real font.

#include "FileInfoLayout.h"
#include "NamedCase.h"

#include "CDrawContext.h"
#include "CFontDesc.h"
#include "ImageSurface.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The field: 205 pixels less an inset of 4 each side, 21 high, Arial 11.
constexpr double kWidth = 197;
constexpr double kHeight = 21;
constexpr double kFontSize = 11;
// A font whose characters all advance half its size, lines 1.15 of it: at 11 pixels 35 characters
// fit a line; two lines take a font of 9.13 pixels, 43 characters each.
constexpr double kLineHeightPerPixel = 1.15;

double fixedAdvance(std::string_view text, double size)
{
    std::size_t characters = 0;
    for (const char byte : text) {
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return static_cast<double>(characters) * size / 2;
}

std::vector<std::string> wordsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) {
        all += (all.empty() ? "" : " ") + line;
    }
    return all;
}

const std::string kEllipsis = "\xE2\x80\xA6";

struct LayoutCase : mivotest::NamedCase
{
    std::string text;
    std::size_t lines;              // how many lines it takes
    bool whole;                     // every word shown as it is
    std::vector<std::string> kept;  // words shown whole, in order (when not whole)
    std::string firstLine;          // when not empty: the first line exactly
};

const std::string kAbortNotice = "Result not stored, the name exists: PeakyQuiet_INT-23.0_LRA5.4.wav";
const std::string kWatchFailure = "Not processed, left in the Source folder: Mp3InWavContainer.wav";
const std::string kLongName = "Interview_with_the_harbour_master_recorded_on_the_pier_take_12.wav";

const LayoutCase kLayoutCases[] = {
    {{"ShortOnOneLine"}, "Mix.wav", 1, true, {}, "Mix.wav"},
    {{"AbortNoticeOverTwoLines"}, kAbortNotice, 2, true, {}, "Result not stored, the name exists:"},
    {{"WatchFailureOverTwoLines"}, kWatchFailure, 2, true, {}, "Not processed, left in the Source folder:"},
    {{"LongNameAloneElidedInTheMiddle"}, kLongName, 1, false, {}, ""},
    {{"SentenceKeptNameElided"},
     "Not processed, left in the Source folder: " + kLongName,
     2,
     false,
     {"Not", "processed,", "left", "in", "the", "Source", "folder:"},
     "Not processed, left in the Source folder:"},
    {{"LineBreakKept"}, "Two files refused:\nA.wav", 2, true, {}, "Two files refused:"},
    {{"EmptyShowsNothing"}, "", 0, true, {}, ""},
};

class FileInfoLayoutTable : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(FileInfoLayoutTable, KeepsTheSentenceWholeInsideTheField)
{
    const LayoutCase& c = GetParam();
    const FileInfoLines layout = layOutFileInfo(c.text, kWidth, kHeight, kFontSize, kLineHeightPerPixel, fixedAdvance);
    ASSERT_EQ(layout.lines.size(), c.lines) << joined(layout.lines);
    if (c.lines == 0) {
        return;
    }
    // Inside the field, in a font no smaller than readable.
    EXPECT_LE(layout.fontSize, kFontSize);
    EXPECT_GE(layout.fontSize, kFileInfoSmallestFont);
    EXPECT_LE(static_cast<double>(layout.lines.size()) * layout.fontSize * kLineHeightPerPixel, kHeight + 1e-9);
    for (const std::string& line : layout.lines) {
        EXPECT_LE(fixedAdvance(line, layout.fontSize), kWidth) << line;
    }
    if (!c.firstLine.empty()) {
        EXPECT_EQ(layout.lines.front(), c.firstLine);
    }
    const std::vector<std::string> shown = wordsOf(joined(layout.lines));
    if (c.whole) {
        EXPECT_EQ(shown, wordsOf(c.text));
        return;
    }
    // The kept words in their order, and every elided one keeps its start and its extension.
    EXPECT_NE(joined(layout.lines).find(kEllipsis), std::string::npos);
    const std::vector<std::string> original = wordsOf(c.text);
    ASSERT_EQ(shown.size(), original.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        if (index < c.kept.size()) {
            EXPECT_EQ(shown[index], c.kept[index]);
        } else if (shown[index] != original[index]) {
            EXPECT_EQ(shown[index].substr(0, 4), original[index].substr(0, 4));
            EXPECT_EQ(shown[index].substr(shown[index].size() - 3), original[index].substr(original[index].size() - 3));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, FileInfoLayoutTable, testing::ValuesIn(kLayoutCases), mivotest::CaseName());

// An elided name keeps as much of itself as the line has room for: one character more would not
// fit.
TEST(FileInfoLayout, ElidesNoMoreThanTheLineNeeds)
{
    const FileInfoLines layout = layOutFileInfo(kLongName, kWidth, kHeight, kFontSize, kLineHeightPerPixel, fixedAdvance);
    ASSERT_EQ(layout.lines.size(), 1u);
    const double room = kWidth / (layout.fontSize / 2);
    EXPECT_EQ(std::floor(room), static_cast<double>(fixedAdvance(layout.lines[0], 2)));
}

// Characters of several bytes are never split, and bytes that are not UTF-8 show as U+FFFD.
TEST(FileInfoLayout, ElidesWholeCharactersOnly)
{
    std::string name;
    for (int index = 0; index < 40; ++index) {
        name += "\xC3\xA9\xE2\x82\xAC";  // é€
    }
    for (const std::string& text : {name + ".wav", "Bad \xC3\x28 name " + name}) {
        const FileInfoLines layout = layOutFileInfo(text, kWidth, kHeight, kFontSize, kLineHeightPerPixel, fixedAdvance);
        ASSERT_FALSE(layout.lines.empty());
        for (const std::string& line : layout.lines) {
            EXPECT_EQ(mivokit::toValidUtf8(line), line);
        }
    }
}

// A message of short words that two lines cannot hold: as many as fit, the last line ending in
// "…" inside the field.
TEST(FileInfoLayout, TooManyShortWordsEndInAnEllipsis)
{
    std::string text;
    for (int index = 0; index < 30; ++index) {
        text += "word" + std::to_string(index) + " ";
    }
    const FileInfoLines layout = layOutFileInfo(text, kWidth, kHeight, kFontSize, kLineHeightPerPixel, fixedAdvance);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].rfind("word0 word1 ", 0), 0u);
    EXPECT_EQ(layout.lines[1].substr(layout.lines[1].size() - kEllipsis.size()), kEllipsis);
    for (const std::string& line : layout.lines) {
        EXPECT_LE(fixedAdvance(line, layout.fontSize), kWidth) << line;
    }
}

// The two messages that were cut, in the field's own font as the kit measures it: whole, over two
// lines that fit.
TEST(FileInfoLayout, TheCutMessagesFitWholeInArial)
{
    mivokit::CairoSurfacePtr surface = mivokit::makeImageSurface(mivokit::CRect(0, 0, 1, 1));
    mivokit::CDrawContext context(surface.get());
    auto font = mivokit::makeOwned<mivokit::CFontDesc>("Arial", kFontSize);
    context.setFont(font.get());
    const double lineHeightPerPixel = context.getLineHeight() / kFontSize;
    ASSERT_GT(lineHeightPerPixel, 1.0);
    const auto measure = [&](std::string_view text, double size) {
        font->setSize(size);
        context.setFont(font.get());
        return context.getStringWidth(text);
    };
    for (const std::string& message : {kAbortNotice, kWatchFailure}) {
        const FileInfoLines layout = layOutFileInfo(message, kWidth, kHeight, kFontSize, lineHeightPerPixel, measure);
        EXPECT_EQ(layout.lines.size(), 2u) << message;
        EXPECT_EQ(joined(layout.lines), message);
        for (const std::string& line : layout.lines) {
            EXPECT_LE(measure(line, layout.fontSize), kWidth) << line;
        }
        EXPECT_GE(layout.fontSize, kFileInfoSmallestFont);
    }
}

} // namespace
