#include "RandomSource.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
std::uint32_t fixedWord()
{
    return 7;
}

TEST(RandomSource, EntropyWordsVary)
{
    std::set<std::uint32_t> words;
    for (int i = 0; i < 8; ++i)
        words.insert(win32::randomWord());
    // Eight equal words from a 32-bit entropy source would take a broken source.
    EXPECT_GT(words.size(), 1u);
}

TEST(RandomSource, AReplacedSourceAnswersUntilItIsRemoved)
{
    EXPECT_EQ(win32::replaceRandomWordSource(fixedWord), nullptr);
    EXPECT_EQ(win32::randomWord(), 7u);
    EXPECT_EQ(win32::randomWord(), 7u);
    EXPECT_EQ(win32::replaceRandomWordSource(nullptr), &fixedWord);
}
} // namespace
