#include "AnsiText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(AnsiText, AcpToWideReadsUpToTheFirstNul)
{
    EXPECT_EQ(acpToWide(std::string("https://collect.example/a\0tail", 30)), u"https://collect.example/a");
    EXPECT_EQ(acpToWide(""), u"");
}

TEST(AnsiText, AcpToWideReplacesInvalidBytesInsteadOfFailing)
{
    EXPECT_EQ(acpToWide("a\xC3\x28z"), u"a\uFFFD(z");
}

TEST(AnsiText, WideToAcpReadsUpToTheFirstNul)
{
    EXPECT_EQ(wideToAcp(std::u16string(u"10.0\0junk", 9)), "10.0");
}

TEST(AnsiText, WideToAcpSizesItsOutputByNeed)
{
    // Four units need twelve bytes: more than the one byte per unit a fixed buffer would give.
    EXPECT_EQ(wideToAcp(u"\u20AC\u20AC\u20AC\u20AC"), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(wideToAcp(std::u16string{u'6', u'.', 0xD800, u'1'}), "6.\xEF\xBF\xBD" "1");
}
} // namespace
