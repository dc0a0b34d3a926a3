/*
 * Checks how getHostVersion turns the executable's four version words into a dotted string. The
 * product version is used unless its most significant word is zero, and then the file version is
 * used instead. A zero fourth number is left out, and no version gives an empty string. Each case
 * installs its words or clears them, and TearDown clears them again so that no case sees another's
 * version.
 */
#include "HostVersion.h"

#include "ExecutableVersion.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace
{
using win32::makeVersionWord;

struct VersionCase
{
    const char* name;
    // nullopt stands for an executable without version words.
    std::optional<win32::ExecutableVersionWords> words;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const VersionCase& testCase)
{
    return out << testCase.name;
}

class HostVersion : public testing::TestWithParam<VersionCase>
{
protected:
    void TearDown() override { win32::clearExecutableVersion(); }
};

TEST_P(HostVersion, FormatsTheExecutablesVersion)
{
    const VersionCase& c = GetParam();
    if (c.words)
        win32::setExecutableVersion(*c.words);
    else
        win32::clearExecutableVersion();
    // For product words (0,1) and 0, this gives "0.1.0": the product version is kept because its
    // high word is not zero, and only the zero revision is dropped.
    EXPECT_EQ(getHostVersion(), c.expected);
}

// Words: file version most and least significant, then product version most and least significant.
INSTANTIATE_TEST_SUITE_P(
    Versions, HostVersion,
    testing::Values(
        VersionCase{"NoVersion", std::nullopt, ""},
        VersionCase{"RevisionZeroGivesThreeNumbers",
                    win32::ExecutableVersionWords{makeVersionWord(9, 9), makeVersionWord(9, 9), makeVersionWord(1, 2),
                                                  makeVersionWord(3, 0)},
                    "1.2.3"},
        VersionCase{"RevisionGivesAllFour",
                    win32::ExecutableVersionWords{0, 0, makeVersionWord(1, 2), makeVersionWord(3, 4)}, "1.2.3.4"},
        VersionCase{"ProductZeroZeroFallsBackToFile",
                    win32::ExecutableVersionWords{makeVersionWord(5, 6), makeVersionWord(7, 8), 0,
                                                  makeVersionWord(3, 4)},
                    "5.6.7.8"},
        VersionCase{"ProductMinorAloneIsUsed",
                    win32::ExecutableVersionWords{makeVersionWord(5, 6), makeVersionWord(7, 8), makeVersionWord(0, 1),
                                                  0},
                    "0.1.0"},
        VersionCase{"WordsAreUnsigned",
                    win32::ExecutableVersionWords{0, 0, makeVersionWord(65535, 65535),
                                                  makeVersionWord(65535, 65535)},
                    "65535.65535.65535.65535"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });
} // namespace
