/*
 * Checks that UITextTable holds twenty-two interface texts in a fixed order and answers null for
 * any index outside 0 to 21.
 */
#include "UITextTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(UITextTable, HoldsTheTwentyTwoTextsInOrder)
{
    const char* const expected[] = {
        "Target", "SMax", "Max Boost", "Max Reduction", "TP Limiter Threshold", "TP Limiter Profile",
        "Loudness Unit", "Surr. Ch. Order", "Preset", "Peak", "Source", "Process", "Not", "Analyzed", "Processed",
        "L C R - Ls Rs - LFE (Film)", "L R - C - LFE - Ls Rs (SMPTE/ITU)", "L R - Ls Rs - C LFE (DTS)", "Film",
        "SMPTE/ITU", "DTS", "Unsupported sample rate",
    };
    // The expected list must have kTextCount entries at compile time, so adding a text to the
    // table without listing it here stops the build.
    static_assert(sizeof expected / sizeof expected[0] == UITextTable::kTextCount);

    const UITextTable table;
    for (int i = 0; i < UITextTable::kTextCount; ++i)
    {
        ASSERT_NE(table.getText(i), nullptr) << "text " << i;
        EXPECT_EQ(std::string(table.getText(i)), expected[i]) << "text " << i;
    }
}

TEST(UITextTable, AnswersNoneOutsideTheTable)
{
    const UITextTable table;
    // 22 is one past the last index; 1 << 30 is far outside the table.
    EXPECT_EQ(table.getText(22), nullptr);
    EXPECT_EQ(table.getText(-1), nullptr);
    EXPECT_EQ(table.getText(1 << 30), nullptr);
}
} // namespace
