// The record the analysis pass keeps for planning: a segment's peak and where the readings first
// reach its levels, and a programme longer than the record's capacity merged without losing time,
// energy or its loudest peak.
#include "ProgrammeRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using bkloudness::ProgrammeRecord;

// Feeds sub-blocks of given samples (one vector per channel, one sub-block long) and energies.
class RecordFeeder {
public:
    RecordFeeder(int rate, int channels)
    {
        record.prepare(*bkloudness::makeProcessorFormat({static_cast<float>(rate), channels}));
        frames = record.subBlockFrames();
        silence.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), 0.0f));
    }

    void feed(const std::vector<std::vector<float>>& subBlock, double energy)
    {
        std::vector<const float*> pointers;
        for (const auto& channel : subBlock)
            pointers.push_back(channel.data());
        // Split in two calls, as the meter may.
        record.append(pointers.data(), 0, frames / 3);
        record.append(pointers.data(), frames / 3, frames - frames / 3);
        record.completeSubBlock(energy);
    }

    ProgrammeRecord record;
    int frames = 0;
    std::vector<std::vector<float>> silence;
};

TEST(ProgrammeRecord, KeepsTheSegmentPeakAndWhereItsLevelsAreFirstReached)
{
    RecordFeeder feeder(48000, 2);
    const int n = feeder.frames;
    // A smaller click early in the left channel (above -6 dB of the peak, below -3 dB), the loud
    // one later in the right channel.
    auto subBlock = feeder.silence;
    subBlock[0][20] = 0.45f;
    subBlock[1][100] = 0.8f;
    feeder.feed(subBlock, 1.0);
    feeder.feed(feeder.silence, 0.0);   // the look-ahead the first one waits for

    ASSERT_EQ(feeder.record.segmentCount(), 1);
    const ProgrammeRecord::Segment s = feeder.record.segment(0);
    EXPECT_NEAR(20.0 * std::log10(s.peak), 20.0 * std::log10(0.8), 0.1);
    EXPECT_NEAR(s.energy, 1.0, 1e-3);
    const double tolerance = 1.0 / 16;   // places are kept to a 16th of the segment
    EXPECT_NEAR(s.crossings[0], 20.0 / n, tolerance) << "-6 dB: first reached at the small click";
    for (int k = 1; k < ProgrammeRecord::crossingCount; ++k)
        EXPECT_NEAR(s.crossings[static_cast<size_t>(k)], 100.0 / n, tolerance) << "level " << k << ": only the loud click reaches it";

    // The sub-block still held (no look-ahead yet) counts in the tail.
    const ProgrammeRecord::Segment tail = feeder.record.tail();
    EXPECT_EQ(tail.subBlocks, 1);
    EXPECT_EQ(tail.peak, 0.0);
}

TEST(ProgrammeRecord, AProgrammeLongerThanTheCapacityMergesSegmentsWithoutLosingTime)
{
    // The lowest rate has the shortest sub-blocks: the record fills soonest.
    RecordFeeder feeder(8000, 1);
    const int64_t fed = ProgrammeRecord::capacitySegments + 7;
    auto click = feeder.silence;
    click[0][static_cast<size_t>(feeder.frames / 2)] = 0.5f;
    const int64_t clickAt = ProgrammeRecord::capacitySegments / 3 + 1;   // an odd sub-block
    double energy = 0.0;
    for (int64_t k = 0; k < fed; ++k) {
        const double e = 1e-3 * static_cast<double>(k % 5 + 1);
        feeder.feed(k == clickAt ? click : feeder.silence, e);
        energy += e;
    }
    const ProgrammeRecord& record = feeder.record;
    ASSERT_FALSE(record.overflowed());
    ASSERT_GT(record.subBlocksPerSegment(), 1);
    EXPECT_EQ(record.subBlocksPer100ms() % record.subBlocksPerSegment(), 0);

    // Every sub-block fed is in the record once, and its energy with it.
    int64_t subBlocks = record.segmentCount() * record.subBlocksPerSegment() + record.tail().subBlocks;
    EXPECT_EQ(subBlocks, fed);
    double recorded = record.tail().energy;
    double loudest = 0.0;
    int64_t loudestSegment = -1;
    for (int64_t k = 0; k < record.segmentCount(); ++k) {
        const ProgrammeRecord::Segment s = record.segment(k);
        EXPECT_EQ(s.subBlocks, record.subBlocksPerSegment());
        recorded += s.energy;
        if (s.peak > loudest) {
            loudest = s.peak;
            loudestSegment = k;
        }
    }
    EXPECT_NEAR(recorded / energy, 1.0, 1e-3);
    // The click keeps its level, its segment and its place in it.
    EXPECT_NEAR(20.0 * std::log10(loudest), 20.0 * std::log10(0.5), 0.1);
    const int per = record.subBlocksPerSegment();
    EXPECT_EQ(loudestSegment, clickAt / per);
    const double place = ((clickAt % per) + 0.5) / per;
    EXPECT_NEAR(record.segment(loudestSegment).crossings.back(), place, 1.0 / 16);
}

} // namespace
