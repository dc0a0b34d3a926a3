/*
 * Checks two things. Version texts are parsed into packed version words: exactly four
 * dot-separated decimal parts, each from 0 to 65535, with nothing else in the text. Start-up also
 * gives the process the host's own version, which getHostVersion then reports.
 */
#include "HostExecutableVersion.h"

#include "AppEditor.h"
#include "HostVersion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using win32::makeVersionWord;

TEST(HostExecutableVersion, VersionTextsGiveTheirFourNumbers)
{
    // The expected words hold the pair a.b and the pair c.d, then the same two words a second
    // time.
    const auto words = [](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        return win32::ExecutableVersionWords{makeVersionWord(a, b), makeVersionWord(c, d), makeVersionWord(a, b),
                                             makeVersionWord(c, d)};
    };
    EXPECT_EQ(versionWordsOf("1.3.2.19"), words(1, 3, 2, 19));
    EXPECT_EQ(versionWordsOf("0.0.0.0"), words(0, 0, 0, 0));
    // 65535 in every part is the largest value accepted; the refused list shows that 65536 fails.
    EXPECT_EQ(versionWordsOf("65535.65535.65535.65535"), words(65535, 65535, 65535, 65535));
    // Texts are refused for the wrong number of parts, an empty part, a part over 65535, a sign, a
    // trailing blank or a leading letter; no trimming or lenient parsing is done.
    for (const char* refused : {"", "1.3.2", "1.3.2.19.1", "1.3.2.", ".1.3.2", "1..3.2", "1.3.2.65536", "1.3.2.-1",
                                "1.3.2.+1", "1.3.2.19 ", "v1.3.2.19"})
        EXPECT_EQ(versionWordsOf(refused), std::nullopt) << '"' << refused << '"';
}

// MivoHost's start-up gives the process its own version, which the hits then carry (cd2) and
// the plug-in's default event action names.
TEST(HostExecutableVersion, StartUpMakesMivoHostsVersionTheExecutables)
{
    // The version is cleared first so that the empty-version assertion does not depend on earlier
    // tests, and it is cleared again afterwards so later tests start without it.
    win32::clearExecutableVersion();
    ASSERT_EQ(getHostVersion(), "");
    setHostExecutableVersion();
    EXPECT_EQ(getHostVersion(), kHostApplicationVersion);
    win32::clearExecutableVersion();
}
} // namespace
