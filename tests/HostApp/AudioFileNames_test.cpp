// Channel suffixes, group names and the members of a surround group.
#include "AudioFileNames.h"

#include "SoundFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One suffix case: `name` becomes the test's name through the lambda at the end of the
// instantiation, `path` is the input, and `index` is the expected channel index, where nullopt
// means the path has no channel suffix.
struct SuffixCase
{
    std::string name;
    std::string path;
    std::optional<std::int32_t> index;
};

// Gives googletest the path to print when a case fails, instead of a byte dump of the struct.
void PrintTo(const SuffixCase& c, std::ostream* out)
{
    *out << c.path;
}

class SurroundSuffix : public testing::TestWithParam<SuffixCase>
{
};

TEST_P(SurroundSuffix, NamesTheMember)
{
    const SuffixCase& c = GetParam();
    // The sentinel -7 shows that a path without a suffix leaves the out value untouched, because
    // value_or(-7) expects it back unchanged.
    std::int32_t index = -7;
    EXPECT_EQ(surroundChannelIndex(c.path, &index), c.index.has_value());
    EXPECT_EQ(index, c.index.value_or(-7));
    // A null out pointer must be accepted and must give the same yes or no answer.
    EXPECT_EQ(surroundChannelIndex(c.path, nullptr), c.index.has_value());
}

// The suffixes .L .R .C .LFE .Ls .Rs give indices 0 to 5, and only with a dot before them. They
// are case-sensitive, so .l is refused. The suffix must sit between the stem and an extension, so
// "Mix.L" and "MixL" give nothing. Only the file name counts, not its folders. "a.L.wav" still
// finds 0 and ".LFE.wav" finds 3, but ".L.wav" is refused.
INSTANTIATE_TEST_SUITE_P(
    Names, SurroundSuffix,
    testing::Values(SuffixCase{"Left", "Mix.L.wav", 0}, SuffixCase{"Right", "/a/b/Mix.R.wav", 1},
                    SuffixCase{"Centre", "Mix.C.aiff", 2}, SuffixCase{"Lfe", "Mix.LFE.wav", 3},
                    SuffixCase{"LeftSurround", "Take 2.Ls.w64", 4}, SuffixCase{"RightSurround", "Mix.Rs.wav", 5},
                    SuffixCase{"ShortestStem", "a.L.wav", 0}, SuffixCase{"LfeAsWholeStem", ".LFE.wav", 3},
                    SuffixCase{"LowerCase", "Mix.l.wav", std::nullopt},
                    SuffixCase{"Underscore", "Mix_L.wav", std::nullopt},
                    SuffixCase{"NoExtension", "MixL", std::nullopt},
                    SuffixCase{"SuffixAsExtension", "Mix.L", std::nullopt},
                    SuffixCase{"StemTooShort", ".L.wav", std::nullopt},
                    SuffixCase{"FolderWithSuffix", "/a/Mix.L/take.wav", std::nullopt},
                    SuffixCase{"NoSuffix", "Mix.wav", std::nullopt}),
    [](const testing::TestParamInfo<SuffixCase>& info) { return info.param.name; });

// The result is the file name without its folder. The channel suffix is removed only when the flag
// is true, and a name with no extension after the suffix ("Mix.L") is returned as it stands.
TEST(GroupBaseName, StripsOnlyAChannelSuffixAndOnlyWhenAsked)
{
    EXPECT_EQ(groupBaseName("/in/Mix.Ls.wav", true), "Mix.wav");
    EXPECT_EQ(groupBaseName("/in/Mix.LFE.aiff", true), "Mix.aiff");
    EXPECT_EQ(groupBaseName("/in/Mix.Ls.wav", false), "Mix.Ls.wav");
    EXPECT_EQ(groupBaseName("/in/Mix.wav", true), "Mix.wav");
    EXPECT_EQ(groupBaseName("/in/Mix.L", true), "Mix.L");
}

// The extension keeps its dot and the stem keeps the channel suffix. A name whose only dot is its
// first character is all stem, and the split then returns false, as it does for a name with no
// dot.
TEST(FileNameParts, SplitLikeThePathLibraryAndJoinWithOneSeparator)
{
    std::string stem, extension;
    EXPECT_TRUE(splitFileName("/in/Mix.L.wav", stem, extension));
    EXPECT_EQ(stem, "Mix.L");
    EXPECT_EQ(extension, ".wav");
    EXPECT_FALSE(splitFileName("/in/Mix", stem, extension));
    EXPECT_FALSE(splitFileName("/in/.wav", stem, extension));
    EXPECT_EQ(stem, ".wav");

    // A separator is added only when the folder lacks a trailing one, and an empty folder gives
    // the bare name.
    EXPECT_EQ(joinPath("/out/", "Mix.wav"), "/out/Mix.wav");
    EXPECT_EQ(joinPath("/out", "Mix.wav"), "/out/Mix.wav");
    EXPECT_EQ(joinPath("", "Mix.wav"), "Mix.wav");
}

// A folder with the members of the group "Mix" that a case lists, as valid mono files.
struct ExpandCase
{
    std::string name;
    std::vector<std::string> present;  // suffixes of the files written
    std::string expanded;              // the member expanded
    // Whether expansion requires the other members to exist as readable audio files.
    bool checkMembers;
    std::vector<std::string> expected;  // suffixes of the result
};

void PrintTo(const ExpandCase& c, std::ostream* out)
{
    *out << c.name;
}

class SurroundGroupExpansion : public testing::TestWithParam<ExpandCase>
{
protected:
    // Builds the full path of folder/Mix<suffix>.wav, which is used both to write the files and to
    // build the expected result.
    std::string member(const std::string& suffix) const { return folder / ("Mix" + suffix + ".wav"); }

    // A fixture member, so each parameterised test gets its own folder and the cases do not see
    // each other's files.
    TempFolder folder;
};

TEST_P(SurroundGroupExpansion, ListsTheMembersInChannelOrder)
{
    const ExpandCase& c = GetParam();
    // Each member is a mono 16-bit WAV of 480 frames at 48000 Hz, which is 10 ms.
    for (const std::string& suffix : c.present)
        writeSoundFile(member(suffix), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, 480);
    std::vector<std::string> expected;
    for (const std::string& suffix : c.expected)
        expected.push_back(member(suffix));

    // The result is a list of full paths in channel order, whichever member was expanded.
    EXPECT_EQ(expandSurroundGroup(member(c.expanded), c.checkMembers), expected);
}

// Listed in channel-index order, 0 to 5, which is the order the expansion returns.
const std::vector<std::string> kAllSuffixes = {".L", ".R", ".C", ".LFE", ".Ls", ".Rs"};

// With checking on, all six members present give six paths. A missing centre falls back to the L/R
// pair, and L and R alone also give the pair. A missing LFE or a missing L gives nothing. Without
// checking, all six are listed even when only .R exists, but the expanded file itself must still
// exist.
INSTANTIATE_TEST_SUITE_P(
    Groups, SurroundGroupExpansion,
    testing::Values(ExpandCase{"Complete", kAllSuffixes, ".C", true, kAllSuffixes},
                    ExpandCase{"CentreMissingGivesFrontPair", {".L", ".R", ".LFE", ".Ls", ".Rs"}, ".R", true,
                               {".L", ".R"}},
                    ExpandCase{"PairAloneGivesPair", {".L", ".R"}, ".L", true, {".L", ".R"}},
                    ExpandCase{"LfeMissingGivesNothing", {".L", ".R", ".C", ".Ls", ".Rs"}, ".R", true, {}},
                    ExpandCase{"LeftMissingGivesNothing", {".R", ".C", ".LFE", ".Ls", ".Rs"}, ".R", true, {}},
                    ExpandCase{"UncheckedListsAllSix", {".R"}, ".R", false, kAllSuffixes},
                    ExpandCase{"ExpandedFileMissing", {".L", ".C", ".LFE", ".Ls", ".Rs"}, ".R", false, {}}),
    [](const testing::TestParamInfo<ExpandCase>& info) { return info.param.name; });

// A name without a suffix gives nothing. "Notes.L.wav" holds text rather than audio, so it gives
// nothing even unchecked. "Notes.R.wav" is valid, yet with checking it fails because its L partner
// cannot be read as audio.
TEST(SurroundGroupExpansionOfOtherFiles, GivesNothingForAFileWithoutSuffixOrNotAudio)
{
    TempFolder folder;
    writeSoundFile(folder / "Mix.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, 480);
    writeBytes(folder / "Notes.L.wav", "not audio");
    writeSoundFile(folder / "Notes.R.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, 480);
    EXPECT_TRUE(expandSurroundGroup(folder / "Mix.wav", false).empty());
    EXPECT_TRUE(expandSurroundGroup(folder / "Notes.L.wav", false).empty());
    EXPECT_TRUE(expandSurroundGroup(folder / "Notes.R.wav", true).empty());
}

} // namespace
