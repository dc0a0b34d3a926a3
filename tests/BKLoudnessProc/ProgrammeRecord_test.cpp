// The record the analysis pass keeps for planning: a segment's peak and where the readings first
// reach its levels (by hand for clicks, and against a plain model of the readings for tones,
// bursts, noise and several channels), and a programme longer than the record's capacity merged
// without losing time, energy or its loudest peak.
#include "NamedCase.h"
#include "ProgrammeRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bkloudness::ProgrammeRecord;
using Channels = std::vector<std::vector<float>>;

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

// Feeds a whole programme a sub-block at a time, each with the given energy.
void feedProgramme(RecordFeeder& feeder, const Channels& programme, const std::vector<double>& energies)
{
    const auto n = static_cast<size_t>(feeder.frames);
    for (size_t b = 0; b < energies.size(); ++b) {
        Channels subBlock;
        for (const auto& channel : programme)
            subBlock.emplace_back(channel.begin() + static_cast<std::ptrdiff_t>(b * n), channel.begin() + static_cast<std::ptrdiff_t>((b + 1) * n));
        feeder.feed(subBlock, energies[b]);
    }
}

// The 16th of a segment that holds the interval starting at its `frame` (its middle, frame + 0.5,
// in whole 16ths).
int sixteenthOf(int frame, int segmentFrames)
{
    return (2 * frame + 1) * 16 / (2 * segmentFrames);
}

// The 16th of its segment that a recorded crossing names (the record keeps the middle of it).
double recordedSixteenth(double place)
{
    return place * 16.0 - 0.5;
}

struct ClickCase : mivotest::NamedCase {
    int rate = 0;
    int frame = 0;     // of the click, from the programme's start
    float height = 0.0f;
};

class ClickInRecord : public testing::TestWithParam<ClickCase> {};

// A click is read at its own height by the two intervals that end and start at it; every level is
// first reached at the first of them. Frames are chosen where a reading one sample early or late
// lands in another 16th or another segment.
TEST_P(ClickInRecord, ReadsAtItsHeightInTheSixteenthOfItsFrame)
{
    const ClickCase& c = GetParam();
    RecordFeeder feeder(c.rate, 1);
    const int n = feeder.frames;
    constexpr int subBlocks = 5;
    Channels programme(1, std::vector<float>(static_cast<size_t>(subBlocks * n), 0.0f));
    programme[0][static_cast<size_t>(c.frame)] = c.height;
    feedProgramme(feeder, programme, std::vector<double>(subBlocks, 1.0));
    ASSERT_EQ(feeder.record.segmentCount(), subBlocks - 1);

    // The interval ending at the click, then (when the click starts a sub-block) the one starting at it.
    std::vector<int> firstIntervals = {c.frame - 1};
    if (c.frame % n == 0)
        firstIntervals.push_back(c.frame);
    for (int interval : firstIntervals) {
        const ProgrammeRecord::Segment s = feeder.record.segment(interval / n);
        SCOPED_TRACE("segment " + std::to_string(interval / n));
        // The stored squared peak is rounded to 0.01 dB.
        EXPECT_LE(std::abs(20.0 * std::log10(s.peak / c.height)), 0.005 + 1e-9) << "peak " << s.peak;
        for (int k = 0; k < ProgrammeRecord::crossingCount; ++k)
            EXPECT_EQ(recordedSixteenth(s.crossings[static_cast<size_t>(k)]), sixteenthOf(interval % n, n)) << "level " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(ProgrammeRecord, ClickInRecord,
                         testing::Values(
                             // 160 frames a sub-block, 10 a 16th: interval 10 starts the second 16th.
                             ClickCase{{"At48kHzStartOfASixteenth"}, 48000, 11, 0.9f},
                             // Ends sub-block 0 and starts sub-block 1: both segments hold it.
                             ClickCase{{"At48kHzFirstFrameOfASubBlock"}, 48000, 160, 0.5f},
                             // Its first interval starts sub-block 2; a reading one sample early is in sub-block 1.
                             ClickCase{{"At48kHzSecondFrameOfASubBlock"}, 48000, 321, 1.0f},
                             ClickCase{{"At48kHzLastFrameOfASubBlock"}, 48000, 479, 0.25f},
                             // 147 frames: interval 73 of sub-block 1 has its middle exactly half way.
                             ClickCase{{"At44kHzMiddleOfASubBlock"}, 44100, 147 + 74, 0.7f},
                             // 40 frames, 2.5 a 16th.
                             ClickCase{{"At8kHzStartOfASixteenth"}, 8000, 40 + 3, 0.123f}),
                         mivotest::CaseName());

} // namespace
