/*
 * Checks percentEncode and percentEncodeValue side by side on one table of inputs. Both keep
 * letters, digits and "-._~" as they are, and both write every other byte as "%" plus two
 * upper-case hex digits, one escape per byte. For example, a space becomes %20, "/" becomes %2F,
 * and the two UTF-8 bytes of "é" become %C3%A9. In these cases the two functions differ only on
 * "&" and "=": percentEncode leaves them alone, while percentEncodeValue escapes them to %26 and
 * %3D.
 */
#include "PercentEncode.h"

#include "StatisticsConstants.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
// One input with the result expected of each function; name becomes the test's name suffix.
struct EncodeCase
{
    const char* name;
    std::string text;
    std::string encoded;      // percentEncode
    std::string encodedValue; // percentEncodeValue
};

// gtest prints a failing parameter through this operator, so a failure shows the case's name
// rather than its raw bytes.
std::ostream& operator<<(std::ostream& out, const EncodeCase& testCase)
{
    return out << testCase.name;
}

class PercentEncode : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(PercentEncode, EncodesByteByByte)
{
    const EncodeCase& c = GetParam();
    EXPECT_EQ(percentEncode(c.text), c.encoded);
    EXPECT_EQ(percentEncodeValue(c.text), c.encodedValue);
}

// The last argument turns each case's name into the test name, so names must be unique and hold
// only letters, digits or underscores. The NulByte text is built with an explicit length of 3
// because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, PercentEncode,
    testing::Values(
        EncodeCase{"UserAgentFragment", "&ua=Mozilla / 5.0 (Windows NT 10.0)",
                   "&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29",
                   "%26ua%3DMozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29"},
        EncodeCase{"Unreserved", "azAZ09-._~", "azAZ09-._~", "azAZ09-._~"},
        EncodeCase{"Empty", "", "", ""},
        EncodeCase{"NulByte", std::string("a\0b", 3), "a%00b", "a%00b"},
        EncodeCase{"NonAsciiOneEscapePerByte", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5", "Caf%C3%A9%20%F0%9F%8E%B5",
                   "Caf%C3%A9%20%F0%9F%8E%B5"},
        EncodeCase{"UpperCaseHexDigits", "\x7F\xFF\x1F", "%7F%FF%1F", "%7F%FF%1F"},
        EncodeCase{"ReservedAndOthers", "+%#?/:;,@!*'\"", "%2B%25%23%3F%2F%3A%3B%2C%40%21%2A%27%22",
                   "%2B%25%23%3F%2F%3A%3B%2C%40%21%2A%27%22"},
        EncodeCase{"ConstantsBlanks", statistics::kCategoryPresetsHandling, "Presets%20Handling",
                   "Presets%20Handling"},
        EncodeCase{"ConstantsSlash", statistics::kActionChosenDroppedFileRejected,
                   "Chosen%2FDropped%20File%20Rejected", "Chosen%2FDropped%20File%20Rejected"},
        EncodeCase{"Separator", statistics::kTextSeparator, "%20%7C%20", "%20%7C%20"}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });
} // namespace
