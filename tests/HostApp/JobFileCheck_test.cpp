// Which sources a job takes under its settings: an output name that could outgrow the folder's
// limit refuses the source before any pass runs, and a temporary name, ours to choose, always fits.
#include "JobFileCheck.h"

#include "AudioFileGroup.h"
#include "AudioFileNames.h"
#include "HostJobSettings.h"
#include "NamedCase.h"
#include "OutputNaming.h"
#include "SoundFiles.h"
#include "TemporaryFileRewrite.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

namespace {

// Every source written here is a 16-bit PCM WAV.
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// An output name's longest form on top of the stem and ".wav": "_warning_", then with
// descriptors "_INT-100.0_LRA100.0", and "(100000)".
constexpr std::size_t kPrefixBytes = 9;
constexpr std::size_t kDescriptorBytes = 19;
constexpr std::size_t kNumberBytes = 8;

struct NameCase : mivotest::NamedCase
{
    std::size_t stemBytes;
    bool addDescriptors;
    bool accepted;
};

// The fixture creates Dest so that the destination folder exists when its name limit is asked for.
class OutputNameLimit : public testing::TestWithParam<NameCase>
{
protected:
    OutputNameLimit()
    {
        std::filesystem::create_directories(folder / "Dest");
        settings.destFolder = folder / "Dest";
    }

    TempFolder folder;
    HostJobSettings settings;
};

TEST_P(OutputNameLimit, RefusesASourceWhoseOutputNameCouldBeTooLong)
{
    const NameCase& c = GetParam();
    settings.addDescriptors = c.addDescriptors;
    const std::string stem(c.stemBytes, 'n');
    const std::string path = folder / (stem + ".wav");
    // The audio is only 4800 frames long, since only the name is being tested.
    writeSoundFile(path, kWav16, 2, 48000, 4800);

    const AudioFileVerdict verdict = examineJobFile(path, settings);
    EXPECT_EQ(verdict.accepted(), c.accepted);
    if (c.accepted)
        return;
    // The longest name is 9, plus the stem, plus 19 with descriptors, plus 8, plus 4 for ".wav".
    // With descriptors, a 215-byte stem gives 255 and a 216-byte stem gives 256. Without them, 234
    // gives 255 and 235 gives 256. That places the limit where the accepted and refused cases
    // meet.
    const std::size_t longest =
        kPrefixBytes + c.stemBytes + (c.addDescriptors ? kDescriptorBytes : 0) + kNumberBytes + 4;
    EXPECT_EQ(verdict.reason, kNameTooLongReason);
    EXPECT_EQ(verdict.explanation, "the file name is too long: its output's name may need " +
                                       std::to_string(longest) + " bytes, the destination folder takes at most " +
                                       std::to_string(NAME_MAX));
    // A refused name is not reported as truncated.
    EXPECT_FALSE(verdict.truncated);
}

// The cases sit on either side of the limit with and without descriptors, plus longer stems that
// must all be refused.
INSTANTIATE_TEST_SUITE_P(
    Stems, OutputNameLimit,
    testing::Values(NameCase{{"Stem215WithDescriptors"}, 215, true, true},
                    NameCase{{"Stem216WithDescriptors"}, 216, true, false},
                    NameCase{{"Stem234WithoutDescriptors"}, 234, false, true},
                    NameCase{{"Stem235WithoutDescriptors"}, 235, false, false},
                    NameCase{{"Stem235"}, 235, true, false}, NameCase{{"Stem240"}, 240, true, false},
                    NameCase{{"Stem246"}, 246, true, false}, NameCase{{"Stem251"}, 251, true, false},
                    NameCase{{"Stem251WithoutDescriptors"}, 251, false, false}),
    mivotest::CaseName());

// A 216-byte stem would be refused against the destination. The check only looks at which folder's
// limit applies.
TEST(OutputNameLimitFolders, TheSourcesOwnFolderCountsWithSameAsSourceOutsideWatchMode)
{
    TempFolder folder;
    HostJobSettings settings;
    settings.destFolder = "/nonexistent-destination";  // its limit cannot be asked: NAME_MAX
    settings.sameAsSource = true;
    const std::string path = folder / (std::string(216, 's') + ".wav");
    // With sameAsSource set outside watch mode, the source's own folder is the output folder.
    EXPECT_EQ(outputFolderFor(path, settings), folder.path());
    settings.watchMode = true;
    // Watch mode overrides sameAsSource and goes back to the destination folder.
    EXPECT_EQ(outputFolderFor(path, settings), settings.destFolder) << "watch mode writes to the destination";
}

// A temporary output's name is ours: whatever the source's length, it is made to fit, with room
// for the copy the metadata save may write beside it, and without cutting a character in two.
struct TemporaryCase : mivotest::NamedCase
{
    std::string stem;
};

class TemporaryName : public testing::TestWithParam<TemporaryCase>
{
};

// Whatever the stem's length, the temporary output is created and its name fits.
TEST_P(TemporaryName, FitsWhateverTheSourcesName)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "Temp");
    const std::string& stem = GetParam().stem;
    const std::string path = folder / (stem + ".wav");
    writeSoundFile(path, kWav16, 1, 48000, 4800);

    AudioFileGroup group;
    ASSERT_TRUE(group.openGroup({path}));
    HostJobSettings settings;
    settings.tempFolder = folder / "Temp";
    ASSERT_TRUE(group.openOutputs(settings));
    // The name is taken from the temporary path of the group's only file.
    const std::string name = std::filesystem::path(group.temporaryPath(0)).filename().string();
    EXPECT_TRUE(std::filesystem::exists(group.temporaryPath(0)));
    // The name must leave room for the extra bytes of the rewrite copy within the limit.
    EXPECT_LE(name.size() + temporaryRewriteNameExtraBytes, static_cast<std::size_t>(NAME_MAX)) << name;
    ASSERT_GT(name.size(), 11u);
    EXPECT_EQ(name.substr(name.size() - 4), ".wav");
    const std::string kept = name.substr(0, name.size() - 11);  // "-XXXXXX.wav" taken off
    // The kept part must be the start of the stem, so a long stem is cut from its end.
    EXPECT_EQ(stem.compare(0, kept.size(), kept), 0) << "the stem's start";
    EXPECT_EQ(kept, utf8Prefix(kept, kept.size())) << "no character cut";
    // For the single-byte stems any length passes. For the two-byte stem an even kept length shows
    // no character was split.
    EXPECT_EQ(kept.size() % (stem[0] == 'x' ? 1 : 2), 0u) << "two-byte characters kept whole";
    group.abortOutputs();
}

// Stems from 10 to 251 bytes: the short one fits whole, and the longer ones need cutting.
INSTANTIATE_TEST_SUITE_P(Stems, TemporaryName,
                         testing::Values(TemporaryCase{{"Stem10"}, std::string(10, 'x')},
                                         TemporaryCase{{"Stem239"}, std::string(239, 'x')},
                                         TemporaryCase{{"Stem240"}, std::string(240, 'x')},
                                         TemporaryCase{{"Stem246"}, std::string(246, 'x')},
                                         TemporaryCase{{"Stem251"}, std::string(251, 'x')},
                                         // 125 two-byte characters: a cut at an odd byte would split one.
                                         TemporaryCase{{"TwoByteStem250"}, [] {
                                                           std::string stem;
                                                           for (int i = 0; i < 125; ++i)
                                                               stem += "\xC3\xA9";
                                                           return stem;
                                                       }()}),
                         mivotest::CaseName());

} // namespace
