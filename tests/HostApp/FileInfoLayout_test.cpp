// How the file-information field fits a message into its 197 pixels: a table of messages over a
// font of fixed advance, where every width is known, and the messages that used to be cut, laid
// out in the field's real font. A message is shown whole, or as its first whole words and the cue
// that a click shows the rest; never in a smaller font, never with a word shortened in the middle.

#include "FileInfoLayout.h"
#include "NamedCase.h"

#include "CDrawContext.h"
#include "CFontDesc.h"
#include "ImageSurface.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The field: 205 pixels less an inset of 4 each side, Arial 11.
constexpr double kWidth = 197;
constexpr double kFontSize = 11;

// Every character advances 5.5 pixels: 35 characters fit a line.
double fixedAdvance(std::string_view text)
{
    std::size_t characters = 0;
    for (const char byte : text) {
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return static_cast<double>(characters) * kFontSize / 2;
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

const std::string kCue(kFileInfoMoreCue);

// The layout keeps within the width, and shows either every word or a start of them, each whole,
// then the cue at the very end.
void expectWholeOrWholeWordsAndTheCue(const FileInfoLines& layout, const std::string& text, double width,
                                      const TextWidth& widthOf)
{
    for (const std::string& line : layout.lines) {
        EXPECT_LE(widthOf(line), width) << line;
    }
    const std::string shown = joined(layout.lines);
    const std::vector<std::string> original = wordsOf(text);
    if (layout.whole) {
        EXPECT_EQ(wordsOf(shown), original);
        EXPECT_EQ(shown.find(kCue), std::string::npos);
        return;
    }
    ASSERT_GE(shown.size(), kCue.size());
    ASSERT_EQ(shown.substr(shown.size() - kCue.size()), kCue) << shown;
    // Whole words; only a first word too wide for the line alone shows just its start.
    const std::vector<std::string> before = wordsOf(shown.substr(0, shown.size() - kCue.size()));
    ASSERT_LE(before.size(), original.size()) << shown;
    for (std::size_t index = 0; index < before.size(); ++index) {
        if (before.size() == 1 && before[0] != original[0]) {
            EXPECT_EQ(original[0].rfind(before[0], 0), 0u) << shown;
            EXPECT_GE(fixedAdvance(before[0] + kCue), width - kFontSize) << "as much of the word as fits";
            continue;
        }
        EXPECT_EQ(before[index], original[index]) << shown;
    }
}

struct LayoutCase : mivotest::NamedCase
{
    std::string text;
    std::size_t lineCount;  // what the field's height holds
    std::size_t lines;      // how many lines it takes
    bool whole;
    std::string firstLine;  // the first line exactly
};

const std::string kAbortNotice = "Result not stored, the name exists: PeakyQuiet_INT-23.0_LRA5.4.wav";
const std::string kLongName = "Interview_with_the_harbour_master_recorded_on_the_pier_take_12.wav";

const LayoutCase kLayoutCases[] = {
    {{"ShortOnOneLine"}, "Mix.wav", 1, 1, true, "Mix.wav"},
    {{"LongerThanTheLineEndsInTheCueAfterWholeWords"}, kAbortNotice, 1, 1, false,
     "Result not " + kCue},
    {{"TwoLinesHoldItWhole"}, kAbortNotice, 2, 2, true, "Result not stored, the name exists:"},
    {{"ALongNameFirstShowsItsStart"}, kLongName, 1, 1, false, kLongName.substr(0, 18) + kCue},
    {{"ALongNameAfterTheSentenceIsLeftForTheClick"}, "Not processed: " + kLongName, 1, 1, false,
     "Not processed: " + kCue},
    {{"LineBreakKeptWhenTheLinesHoldIt"}, "Two files refused:\nA.wav", 2, 2, true, "Two files refused:"},
    {{"LineBreakBeyondTheOneLine"}, "Two files refused:\nA.wav", 1, 1, false, "Two files " + kCue},
    {{"EmptyShowsNothing"}, "", 1, 0, true, ""},
};

class FileInfoLayoutTable : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(FileInfoLayoutTable, ShowsTheMessageWholeOrItsWholeWordsAndTheCue)
{
    const LayoutCase& c = GetParam();
    const FileInfoLines layout = layOutFileInfo(c.text, kWidth, c.lineCount, fixedAdvance);
    ASSERT_EQ(layout.lines.size(), c.lines) << joined(layout.lines);
    EXPECT_EQ(layout.whole, c.whole);
    if (c.lines == 0) {
        return;
    }
    EXPECT_EQ(layout.lines.front(), c.firstLine);
    expectWholeOrWholeWordsAndTheCue(layout, c.text, kWidth, fixedAdvance);
}

INSTANTIATE_TEST_SUITE_P(Messages, FileInfoLayoutTable, testing::ValuesIn(kLayoutCases), mivotest::CaseName());

// Characters of several bytes are never split, and bytes that are not UTF-8 show as U+FFFD.
TEST(FileInfoLayout, CutsAtWholeCharactersOnly)
{
    std::string name;
    for (int index = 0; index < 40; ++index) {
        name += "\xC3\xA9\xE2\x82\xAC";  // é€
    }
    for (const std::string& text : {name + ".wav", "Bad \xC3\x28 name " + name}) {
        const FileInfoLines layout = layOutFileInfo(text, kWidth, 1, fixedAdvance);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_FALSE(layout.whole);
        EXPECT_EQ(mivokit::toValidUtf8(layout.lines[0]), layout.lines[0]);
        EXPECT_LE(fixedAdvance(layout.lines[0]), kWidth);
    }
}

// The messages that were cut mid-sentence or had a name shortened, in the field's own font and size
// as the kit measures it: the words shown are the message's own, whole, then the cue.
TEST(FileInfoLayout, TheMessagesThatWereCutShowWholeWordsInArial)
{
    mivokit::CairoSurfacePtr surface = mivokit::makeImageSurface(mivokit::CRect(0, 0, 1, 1));
    mivokit::CDrawContext context(surface.get());
    auto font = mivokit::makeOwned<mivokit::CFontDesc>("Arial", kFontSize);
    context.setFont(font.get());
    const TextWidth measure = [&](std::string_view text) { return context.getStringWidth(text); };
    const std::string messages[] = {
        "Not processed, left in the Source folder: Mp3InWavContainer.wav: MPEG Layer III encoding is not supported",
        "moved to Rejected: U228_" + std::string(200, 'x') +
            ".wav: the file name is too long: its output's name may need 268 bytes, the destination folder takes 255",
        "Long.wav: the file is truncated: it holds 299999312 of the 691200000 audio bytes its header declares",
    };
    for (const std::string& message : messages) {
        const FileInfoLines layout = layOutFileInfo(message, kWidth, 1, measure);
        ASSERT_EQ(layout.lines.size(), 1u) << message;
        EXPECT_FALSE(layout.whole) << message;
        expectWholeOrWholeWordsAndTheCue(layout, message, kWidth, measure);
    }
}

} // namespace
