#include "SampleHistory.h"

#include <gtest/gtest.h>

#include <cmath>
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
// The ring skips passes over values it knows to be the fill value; these
// sequences catch a value it wrongly takes for one.
TEST(SampleHistory, RingsThatHeldOnlyTheFillValueResizeAsTheyAlwaysDid)
{
    // Nothing pushed: the kept values are the old fill value, not the new one.
    SampleHistory grown;
    grown.Resize(4, 0.0);
    grown.Resize(6, -120.0);
    EXPECT_EQ(newestFirst(grown), (std::vector<double>{0, 0, 0, 0, -120, -120}));
    grown.Fill();
    EXPECT_EQ(newestFirst(grown), (std::vector<double>(6, -120.0)));

    // +0.0 and -0.0 compare equal but are different fill values.
    SampleHistory signedZero;
    signedZero.Resize(3, 0.0);
    signedZero.Resize(3, -0.0);
    signedZero.Fill();
    for (const double value : newestFirst(signedZero))
        EXPECT_TRUE(std::signbit(value));

    // The same size again after pushes keeps the pushed values.
    SampleHistory pushed;
    pushed.Resize(3, 0.0);
    pushed.Fill();
    pushed.Push(1);
    pushed.Push(2);
    pushed.Resize(3, 0.0);
    EXPECT_EQ(newestFirst(pushed), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(pushed.GetWritePosition(), 0);
}

TEST(SampleHistory, FillAfterAPushOrExchangeRestoresTheFillValue)
{
    SampleHistory history;
    history.Resize(4, 0.0);
    history.Fill();
    history.Push(7);
    history.Fill();
    EXPECT_EQ(newestFirst(history), (std::vector<double>(4, 0.0)));
    history.Exchange(8);
    history.Fill();
    EXPECT_EQ(newestFirst(history), (std::vector<double>(4, 0.0)));
    // A large ring of +0.0 reads +0.0 where it was never written.
    SampleHistory large;
    large.Resize(1 << 21, 0.0);
    large.Push(3);
    EXPECT_EQ(large.NewestBack(1), 3.0);
    EXPECT_EQ(large.NewestBack(2), 0.0);
    EXPECT_EQ(large.NewestBack(1 << 20), 0.0);
    EXPECT_FALSE(std::signbit(large.NewestBack(1 << 21)));
}
} // namespace
