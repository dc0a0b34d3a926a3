/*
 * Checks that getWindowsVersion reads the Windows version from a registry file's text and that
 * buildUserAgentFragment wraps that version in a user-agent parameter. Each case gives registry
 * text and the expected version string. An empty expected version means nothing could be read, and
 * then the fragment must be empty as well. The cases cover numeric major and minor values taking
 * priority over the text value, falling back to the text, rejecting values of the wrong type, and
 * the length limit of the text value.
 */
#include "WindowsVersion.h"

#include "ScopedRegistryFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
// Header line put in front of every case's values; only the "NoKey" case leaves it out.
const std::string kVersionKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n";

// The name becomes the test-name suffix through the generator lambda, so each name must be unique
// and a valid identifier.
struct SystemVersionCase
{
    const char* name;
    std::string registryFile;
    std::string version;
};

std::ostream& operator<<(std::ostream& out, const SystemVersionCase& testCase)
{
    return out << testCase.name;
}

class WindowsVersion : public testing::TestWithParam<SystemVersionCase>
{
};

TEST_P(WindowsVersion, ReadsTheVersionAndBuildsTheUserAgent)
{
    const SystemVersionCase& c = GetParam();
    // The file lives until the end of the test body, so both calls below see the same registry
    // contents.
    const ScopedRegistryFile file(c.registryFile);
    EXPECT_EQ(getWindowsVersion(), c.version);
    // For example, "10.0" must give "&ua=Mozilla / 5.0 (Windows NT 10.0)". An empty version must
    // give no fragment at all, not one with an empty version inside.
    EXPECT_EQ(buildUserAgentFragment(), c.version.empty() ? "" : "&ua=Mozilla / 5.0 (Windows NT " + c.version + ")");
}

// In "BothNumbers", dword 0xa and 0 give "10.0" and override the text "6.3". If the minor value is
// missing or stored as text, the text is used. A dword 0xffffffff comes out as -1 because the
// numbers are read as signed.
INSTANTIATE_TEST_SUITE_P(
    Registries, WindowsVersion,
    testing::Values(
        SystemVersionCase{"BothNumbers",
                          kVersionKey + "\"CurrentMajorVersionNumber\"=dword:0000000a\n"
                                        "\"CurrentMinorVersionNumber\"=dword:00000000\n"
                                        "\"CurrentVersion\"=\"6.3\"\n",
                          "10.0"},
        SystemVersionCase{"OnlyTheText", kVersionKey + "\"CurrentVersion\"=\"6.1\"\n", "6.1"},
        SystemVersionCase{"MinorMissingTakesTheText",
                          kVersionKey + "\"CurrentMajorVersionNumber\"=dword:a\n\"CurrentVersion\"=\"6.3\"\n", "6.3"},
        SystemVersionCase{"MinorAsTextTakesTheText",
                          kVersionKey + "\"CurrentMajorVersionNumber\"=dword:a\n"
                                        "\"CurrentMinorVersionNumber\"=\"0\"\n\"CurrentVersion\"=\"6.3\"\n",
                          "6.3"},
        SystemVersionCase{"NumbersReadAsSigned",
                          kVersionKey + "\"CurrentMajorVersionNumber\"=dword:ffffffff\n"
                                        "\"CurrentMinorVersionNumber\"=dword:7fffffff\n",
                          "-1.2147483647"},
        SystemVersionCase{"TextAsNumberGivesNothing", kVersionKey + "\"CurrentVersion\"=dword:6\n", ""},
        SystemVersionCase{"NoValues", kVersionKey, ""},
        SystemVersionCase{"NoKey", "", ""},
        // 259 units is the longest text that fits the query buffer; the fragment holds all of it.
        SystemVersionCase{"LongestTextIsKeptWhole", kVersionKey + "\"CurrentVersion\"=\"" + std::string(259, '9') + "\"\n",
                          std::string(259, '9')},
        SystemVersionCase{"TooLongTextGivesNothing",
                          kVersionKey + "\"CurrentVersion\"=\"" + std::string(260, '9') + "\"\n", ""}),
    [](const testing::TestParamInfo<SystemVersionCase>& info) { return std::string(info.param.name); });
} // namespace
