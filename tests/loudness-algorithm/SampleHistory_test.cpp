#include "SampleHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The values newest first, read back from the history.
std::vector<double> newestFirst(const SampleHistory& history)
{
    std::vector<double> values;
    for (std::int32_t k = 1; k <= history.GetSize(); ++k)
        values.push_back(history.NewestBack(k));
    return values;
}

// A ring of 5 that has wrapped: 1 ... 7 pushed, so 3 ... 7 remain.
SampleHistory wrappedHistory()
{
    SampleHistory history;
    history.Resize(5, 0.0);
    for (int v = 1; v <= 7; ++v)
        history.Push(v);
    return history;
}

TEST(SampleHistory, NewRingHoldsItsFillValue)
{
    SampleHistory history;
    history.Resize(3, -120.0);
    EXPECT_EQ(newestFirst(history), (std::vector<double>{-120.0, -120.0, -120.0}));
    EXPECT_EQ(history.GetWritePosition(), 0);
}

TEST(SampleHistory, ExchangeDelaysBySize)
{
    SampleHistory history;
    history.Resize(3, -1.0);
    std::vector<double> out;
    for (int v = 1; v <= 6; ++v)
        out.push_back(history.Exchange(v));
    EXPECT_EQ(out, (std::vector<double>{-1, -1, -1, 1, 2, 3}));
}

TEST(SampleHistory, ShrinkingKeepsTheNewestValues)
{
    SampleHistory history = wrappedHistory();
    history.Resize(3, 0.0);
    EXPECT_EQ(newestFirst(history), (std::vector<double>{7, 6, 5}));
    history.Push(8); // overwrites the oldest
    EXPECT_EQ(newestFirst(history), (std::vector<double>{8, 7, 6}));
}

TEST(SampleHistory, GrowingPutsFillValuesBehindTheOldest)
{
    SampleHistory history = wrappedHistory();
    history.Resize(8, -5.0);
    EXPECT_EQ(newestFirst(history), (std::vector<double>{7, 6, 5, 4, 3, -5, -5, -5}));
    history.Push(8);
    EXPECT_EQ(newestFirst(history), (std::vector<double>{8, 7, 6, 5, 4, 3, -5, -5}));
}

TEST(SampleHistory, FillKeepsTheWritePosition)
{
    SampleHistory history = wrappedHistory();
    history.Resize(5, 9.0);
    const std::int32_t position = history.GetWritePosition();
    history.Fill();
    EXPECT_EQ(newestFirst(history), (std::vector<double>(5, 9.0)));
    EXPECT_EQ(history.GetWritePosition(), position);
}
} // namespace
