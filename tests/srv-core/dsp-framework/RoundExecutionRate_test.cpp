#include "RoundExecutionRate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
constexpr const char* kUnusable = "The requested execution rate cannot be used with the current chunkSize.";

struct RoundingCase
{
    const char* name;
    double rate;
    int chunkSize;
    const char* mode;
    double expected;     // when error is null
    const char* error;   // the thrown text, or null
};

std::ostream& operator<<(std::ostream& out, const RoundingCase& testCase)
{
    return out << testCase.name;
}

class RoundExecutionRateTable : public testing::TestWithParam<RoundingCase>
{
};

TEST_P(RoundExecutionRateTable, RoundsOrRefuses)
{
    const RoundingCase& c = GetParam();
    if (c.error == nullptr)
    {
        double result = 0.0;
        try
        {
            result = RoundExecutionRate(c.rate, c.chunkSize, c.mode);
        }
        catch (const char* text)
        {
            FAIL() << "threw " << text;
        }
        EXPECT_DOUBLE_EQ(result, c.expected);
    }
    else
    {
        try
        {
            RoundExecutionRate(c.rate, c.chunkSize, c.mode);
            FAIL() << "returned instead of throwing";
        }
        catch (const char* text)
        {
            EXPECT_STREQ(text, c.error);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundExecutionRateTable,
    testing::Values(
        // 44100 / 60 = 735 chunks per execution: whole, so even "none" keeps it.
        RoundingCase{"GatingRateAt44kIsWhole", 60.0 / 44100.0, 1, "none", 60.0 / 44100.0, nullptr},
        RoundingCase{"GatingRateAt48kIsWhole", 60.0 / 48000.0, 1, "none", 60.0 / 48000.0, nullptr},
        RoundingCase{"NoneRefusesAFraction", 0.3, 1, "none", 0.0, kUnusable},
        // 1/0.3 = 3.33 chunks: down 1/4, up 1/3; 1/3 lies closer.
        RoundingCase{"BelowOneDown", 0.3, 1, "down", 0.25, nullptr},
        RoundingCase{"BelowOneUp", 0.3, 1, "up", 1.0 / 3.0, nullptr},
        RoundingCase{"BelowOneNearestPicksUp", 0.3, 1, "nearest", 1.0 / 3.0, nullptr},
        RoundingCase{"BelowOneNearestPicksDown", 0.4, 1, "nearest", 1.0 / 3.0, nullptr},
        // 0.75: down 1/2 and up 1 lie 0.25 away each; a tie goes up.
        RoundingCase{"NearestTieGoesUp", 0.75, 1, "nearest", 1.0, nullptr},
        // Chunk 64: 1/0.25 = 4 and 64 x 0.25 = 16 are whole.
        RoundingCase{"ChunkDownSearch", 0.3, 64, "down", 0.25, nullptr},
        // Up: 22/64 (1/x not whole), then 32/64.
        RoundingCase{"ChunkUpSearch", 0.3, 64, "up", 0.5, nullptr},
        RoundingCase{"ChunkNearest", 0.3, 64, "nearest", 0.25, nullptr},
        RoundingCase{"ChunkWholeProductKept", 2.5, 64, "none", 2.5, nullptr},
        RoundingCase{"AboveOneDownIsOne", 2.5, 1, "down", 1.0, nullptr},
        // floor(1/2.5) = 0: no rate fits upwards; refused instead of dividing by 0.
        RoundingCase{"AboveOneUpIsRefused", 2.5, 1, "up", 0.0, kUnusable},
        RoundingCase{"AboveOneNearestTakesTheDownResult", 2.5, 1, "nearest", 1.0, nullptr},
        RoundingCase{"ExactRateNeverFailsOnTheMode", 0.5, 1, "sideways", 0.5, nullptr},
        RoundingCase{"UnknownMode", 0.3, 1, "sideways", 0.0, "Unknown rounding mode."},
        RoundingCase{"UnknownModeAboveOnePerChunk", 0.3, 64, "sideways", 0.0, "Unknown rounding mode."},
        RoundingCase{"ZeroRateRefused", 0.0, 1, "down", 0.0, kUnusable},
        RoundingCase{"NegativeRateRefused", -0.5, 1, "nearest", 0.0, kUnusable}),
    [](const testing::TestParamInfo<RoundingCase>& info) { return std::string(info.param.name); });
} // namespace
