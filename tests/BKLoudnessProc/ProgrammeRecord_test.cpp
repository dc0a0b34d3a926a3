// The record the analysis pass keeps for planning: a segment's peak and where the readings first
// reach its levels (by hand for clicks, and against a plain model of the readings for tones,
// bursts, noise and several channels), and a programme longer than the record's capacity merged
// without losing time, energy or its loudest peak.
#include "LoudnessMeter.h"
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

struct SampleEnergyCase : mivotest::NamedCase {
    int rate;
    int channels;
};

class RecordSampleEnergy : public testing::TestWithParam<SampleEnergyCase> {};

// The energy the record says one sample at the peak carries is what the meter adds to the record
// for a lone sample in every channel: the K-weighting at the rate, the channel weights (the LFE's
// none, the surrounds' 1.41).
TEST_P(RecordSampleEnergy, IsWhatTheMeterRecordsForALoneSample)
{
    const SampleEnergyCase& c = GetParam();
    const bkloudness::ProcessorFormat format = *bkloudness::makeProcessorFormat({static_cast<float>(c.rate), c.channels});
    bkloudness::LoudnessMeter meter;
    meter.prepare(format);
    ProgrammeRecord record;
    record.prepare(format);
    meter.attach(&record);
    constexpr float height = 0.5f;
    Channels programme(static_cast<size_t>(format.channels), std::vector<float>(static_cast<size_t>(c.rate / 2), 0.0f));
    for (auto& channel : programme)
        channel[static_cast<size_t>(c.rate / 10 + 7)] = height;
    std::vector<const float*> pointers;
    for (const auto& channel : programme)
        pointers.push_back(channel.data());
    meter.process(pointers.data(), c.rate / 2);

    double recorded = record.tail().energy;
    for (int64_t k = 0; k < record.segmentCount(); ++k)
        recorded += record.segment(k).energy;
    // The stored energies are rounded to 0.01 dB; the filter's slow tail beyond 100 ms is left out.
    EXPECT_NEAR(height * height * record.sampleEnergy() / recorded, 1.0, 3e-3);
}

INSTANTIATE_TEST_SUITE_P(ProgrammeRecord, RecordSampleEnergy,
                         testing::Values(SampleEnergyCase{{"Mono48kHz"}, 48000, 1}, SampleEnergyCase{{"Stereo44kHz"}, 44100, 2},
                                         SampleEnergyCase{{"Surround96kHz"}, 96000, 6}, SampleEnergyCase{{"Mono8kHz"}, 8000, 1}),
                         mivotest::CaseName());

// Two sub-blocks merged into one segment: the loudest click's peak, and each level first reached
// in the earlier sub-block where its own clicks reach it, else at the later click. Each case is
// placed once among the segments merged when the record filled and once among those gathered two
// sub-blocks at a time since; both must place the crossings alike.
TEST(ProgrammeRecord, MergedSegmentsKeepTheLoudestPeakAndWhereEachLevelIsFirstReached)
{
    struct Click {
        int frame;   // in the segment of two sub-blocks (40 frames each)
        float height;
    };
    struct MergeCase {
        const char* name;
        std::vector<Click> clicks;
        std::array<int, ProgrammeRecord::crossingCount> firstReachedAt;   // the click's frame, per level
    };
    // The clicks lie further apart than the detector reaches (16 frames): each reads at its own height.
    const MergeCase cases[] = {
        // 0.45 reaches -6 dB of 0.8 (0.40), not -3 dB (0.57).
        {"a smaller click first", {{12, 0.45f}, {65, 0.8f}}, {12, 65, 65, 65}},
        // 0.8 reaches -3 dB of 0.9 (0.64), not -1 dB (0.802).
        {"a slightly smaller click first", {{30, 0.8f}, {52, 0.9f}}, {30, 30, 52, 52}},
        {"the loudest click first", {{5, 0.9f}, {60, 0.5f}}, {5, 5, 5, 5}},
        // Levels of 0.95 (0.48, 0.67, 0.85): the first reached by 0.5, the next by 0.7, both in
        // the earlier sub-block at different places.
        {"two rising clicks first", {{4, 0.5f}, {30, 0.7f}, {60, 0.95f}}, {4, 30, 60, 60}},
    };
    RecordFeeder feeder(8000, 1);
    const int n = feeder.frames;
    const int64_t merged = 2000, gathered = ProgrammeRecord::capacitySegments + 10;   // even: a segment's first sub-block
    auto caseStart = [](int64_t region, size_t c) { return region + 10 * static_cast<int64_t>(c); };
    auto subBlockAt = [&](int64_t k) {
        auto subBlock = feeder.silence;
        for (int64_t region : {merged, gathered})
            for (size_t c = 0; c < std::size(cases); ++c)
                for (const Click& click : cases[c].clicks)
                    if (k == caseStart(region, c) + click.frame / n)
                        subBlock[0][static_cast<size_t>(click.frame % n)] = click.height;
        return subBlock;
    };
    for (int64_t k = 0; k < ProgrammeRecord::capacitySegments + 60; ++k) {
        const bool holdsClicks = (k >= merged && k < caseStart(merged, std::size(cases))) || k >= gathered;
        feeder.feed(holdsClicks ? subBlockAt(k) : feeder.silence, 0.0);
    }
    ASSERT_EQ(feeder.record.subBlocksPerSegment(), 2);

    for (int64_t region : {merged, gathered}) {
        for (size_t c = 0; c < std::size(cases); ++c) {
            const MergeCase& mc = cases[c];
            SCOPED_TRACE(std::string(mc.name) + (region == merged ? ", merged" : ", gathered"));
            const ProgrammeRecord::Segment s = feeder.record.segment(caseStart(region, c) / 2);
            float loudest = 0.0f;
            for (const Click& click : mc.clicks)
                loudest = std::max(loudest, click.height);
            EXPECT_LE(std::abs(20.0 * std::log10(s.peak / loudest)), 0.005 + 1e-9) << "peak " << s.peak;
            // A click is first read by the interval that ends at it.
            for (size_t k = 0; k < ProgrammeRecord::crossingCount; ++k)
                EXPECT_EQ(recordedSixteenth(s.crossings[k]), sixteenthOf(mc.firstReachedAt[k] - 1, 2 * n)) << "level " << k;
        }
    }
}

// A plain model of the record's readings.
//
// The kernels are written out here from their documented shapes (Kaiser-windowed sincs normalised
// to unity gain at DC) rather than taken from HalfSampleInterpolator, PolyphaseKernel or
// InterSamplePeakDetector: no other test holds those to their formulas, and the model must not
// share what it judges. It works in double precision; the record's float sums differ from it by
// far less than readingTolerance, which only ever widens what the model accepts where readings lie
// that close to a level or to each other.
constexpr double readingTolerance = 1e-5;

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k) {
        const double factor = x / (2.0 * k);
        term *= factor * factor;
        sum += term;
    }
    return sum;
}

double kaiserSinc(double t, int taps, double beta)
{
    const double relative = t / (taps / 2.0);
    if (std::abs(relative) >= 1.0)
        return 0.0;
    const double sinc = t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    return sinc * besselI0(beta * std::sqrt(1.0 - relative * relative)) / besselI0(beta);
}

// Weights of x[k - taps/2 + 1] .. x[k + taps/2] for the point `fraction` of a sample after x[k].
std::vector<double> pointWeights(int taps, double fraction, double beta)
{
    std::vector<double> weights(static_cast<size_t>(taps));
    double sum = 0.0;
    for (int j = 0; j < taps; ++j) {
        weights[static_cast<size_t>(j)] = kaiserSinc(j - (taps / 2 - 1) - fraction, taps, beta);
        sum += weights[static_cast<size_t>(j)];
    }
    for (double& w : weights)
        w /= sum;
    return weights;
}

// What the record may hold for a segment of one sub-block: the peak, and for each crossing level
// the 16ths where its first reading may lie.
struct Expected {
    double peak = 0.0;
    std::array<std::vector<int>, ProgrammeRecord::crossingCount> sixteenths;
};

class ReadingModel {
public:
    ReadingModel(const Channels& programme, int subBlockFrames) : x_(programme), n_(subBlockFrames)
    {
        // The half-sample point: 16 taps, Kaiser beta 2. The detector: 8 points a sample from 32
        // taps, Kaiser beta 3; a whole sample is the sample itself.
        halfSample_ = pointWeights(16, 0.5, 2.0);
        for (int phase = 0; phase < oversampling; ++phase)
            eighths_.push_back(pointWeights(32, static_cast<double>(phase) / oversampling, 3.0));
    }

    // Every outcome the record's float rounding could lead to for the sub-block: the first of the
    // highest coarse readings (over the channels) is read again by the detector, with the next
    // interval, in the channels that read highest there.
    std::vector<Expected> expected(int subBlock) const
    {
        const long start = static_cast<long>(subBlock) * n_;
        const size_t channels = x_.size(), n = static_cast<size_t>(n_);
        std::vector<std::vector<double>> perChannel(channels, std::vector<double>(n));
        std::vector<double> readings(n, 0.0);
        for (size_t c = 0; c < channels; ++c) {
            for (size_t j = 0; j < n; ++j) {
                perChannel[c][j] = coarse(c, start + static_cast<long>(j));
                readings[j] = std::max(readings[j], perChannel[c][j]);
            }
        }
        const double best = *std::max_element(readings.begin(), readings.end());
        if (best == 0.0)
            return {crossingsOf(readings)};
        const double near = best * (1.0 - readingTolerance);
        std::vector<Expected> outcomes;
        for (size_t j = 0; j < n; ++j) {
            // Readings equal in double precision come from the same samples (up to their signs), so
            // they are equal in the record's floats too, and the first of them is the one read again.
            if (readings[j] < near || std::find(readings.begin(), readings.begin() + static_cast<std::ptrdiff_t>(j), readings[j]) != readings.begin() + static_cast<std::ptrdiff_t>(j))
                continue;
            std::vector<size_t> highest;
            for (size_t c = 0; c < channels; ++c)
                if (perChannel[c][j] >= near)
                    highest.push_back(c);
            for (unsigned chosen = 1; chosen < (1u << highest.size()); ++chosen) {
                std::vector<double> refined = readings;
                for (size_t q = j; q < std::min(j + 2, n); ++q)
                    for (size_t h = 0; h < highest.size(); ++h)
                        if (chosen & (1u << h))
                            refined[q] = std::max(refined[q], detector(highest[h], start + static_cast<long>(q)));
                outcomes.push_back(crossingsOf(refined));
            }
        }
        return outcomes;
    }

private:
    static constexpr int oversampling = 8;

    // The record's history before the programme is silent.
    double sample(size_t c, long i) const
    {
        return i < 0 || i >= static_cast<long>(x_[c].size()) ? 0.0 : static_cast<double>(x_[c][static_cast<size_t>(i)]);
    }

    double point(size_t c, long k, const std::vector<double>& weights) const
    {
        const long first = k - static_cast<long>(weights.size()) / 2 + 1;
        double sum = 0.0;
        for (size_t j = 0; j < weights.size(); ++j)
            sum += weights[j] * sample(c, first + static_cast<long>(j));
        return sum;
    }

    // The interval [i, i + 1]: its two samples and the point half way between them.
    double coarse(size_t c, long i) const
    {
        return std::max({std::abs(sample(c, i)), std::abs(sample(c, i + 1)), std::abs(point(c, i, halfSample_))});
    }

    // |reconstruction| at i + eighth / 8, eighth from -1 to 9.
    double eighthPoint(size_t c, long i, int eighth) const
    {
        const long k = i + (eighth + oversampling) / oversampling - 1;
        const int phase = (eighth + oversampling) % oversampling;
        return std::abs(phase == 0 ? sample(c, k) : point(c, k, eighths_[static_cast<size_t>(phase)]));
    }

    // The detector's reading of [i, i + 1]: the highest of its nine points, a local maximum raised
    // to the vertex of the parabola through it and its neighbours.
    double detector(size_t c, long i) const
    {
        double peak = 0.0;
        for (int e = 0; e <= oversampling; ++e) {
            const double a = eighthPoint(c, i, e - 1), b = eighthPoint(c, i, e), after = eighthPoint(c, i, e + 1);
            const double curvature = 2.0 * b - a - after;
            const double estimate = b >= a && b >= after && curvature > 0.0 ? b + (a - after) * (a - after) / (8.0 * curvature) : b;
            peak = std::max(peak, estimate);
        }
        return peak;
    }

    // The peak is the highest reading; a level is first reached by the first reading no lower than
    // it (any reading within the tolerance of it may be that first one).
    Expected crossingsOf(const std::vector<double>& readings) const
    {
        Expected e;
        e.peak = *std::max_element(readings.begin(), readings.end());
        for (size_t k = 0; k < ProgrammeRecord::crossingCount; ++k) {
            const double level = ProgrammeRecord::crossingLevels[k] * e.peak;
            for (size_t q = 0; q < readings.size(); ++q) {
                if (readings[q] < level * (1.0 - readingTolerance))
                    continue;
                e.sixteenths[k].push_back(sixteenthOf(static_cast<int>(q), n_));
                if (readings[q] >= level * (1.0 + readingTolerance))
                    break;
            }
        }
        return e;
    }

    const Channels& x_;
    int n_;
    std::vector<double> halfSample_;
    std::vector<std::vector<double>> eighths_;
};

// Empty when the recorded segment is the expected one: its peak on the 0.01 dB grid of the codes
// and the nearest step to the model's, every crossing in one of its 16ths.
std::string mismatch(const ProgrammeRecord::Segment& s, const Expected& e)
{
    std::ostringstream out;
    if (e.peak == 0.0) {
        if (s.peak != 0.0)
            out << "peak " << s.peak << ", expected silence; ";
    } else {
        const double db = 20.0 * std::log10(s.peak), steps = (db + 400.0) / 0.01;
        const double slack = 0.005 + 20.0 * std::log10(1.0 + readingTolerance);
        if (std::abs(steps - std::round(steps)) > 1e-6 || std::abs(db - 20.0 * std::log10(e.peak)) > slack)
            out << "peak " << db << " dB, expected " << 20.0 * std::log10(e.peak) << " dB; ";
    }
    for (size_t k = 0; k < ProgrammeRecord::crossingCount; ++k) {
        const double sixteenth = recordedSixteenth(s.crossings[k]);
        const auto& allowed = e.sixteenths[k];
        if (std::find(allowed.begin(), allowed.end(), sixteenth) == allowed.end()) {
            out << "level " << k << " in 16th " << sixteenth << ", expected";
            for (int a : allowed)
                out << " " << a;
            out << "; ";
        }
    }
    return out.str();
}

// Signals of the model's cases.
void addSine(std::vector<float>& x, int rate, double hz, double amplitude, double phase, size_t from = 0, size_t length = SIZE_MAX)
{
    const size_t end = length < x.size() - from ? from + length : x.size();
    for (size_t i = from; i < end; ++i)
        x[i] += static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase));
}

// A sine under a Hann window of `length` frames from `from`.
void addBurst(std::vector<float>& x, int rate, double hz, double amplitude, size_t from, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
        x[from + i] += static_cast<float>(window * amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
}

void addNoise(std::vector<float>& x, uint32_t seed, float scale)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, scale);
    for (float& v : x)
        v += gauss(random);
}

struct ModelCase : mivotest::NamedCase {
    int rate = 0;
    int channels = 0;
    int subBlocks = 0;
    std::function<void(Channels&, int rate, int subBlockFrames)> signal;
};

class RecordAgainstModel : public testing::TestWithParam<ModelCase> {};

TEST_P(RecordAgainstModel, EverySegmentHoldsThePeakAndCrossingsOfItsReadings)
{
    const ModelCase& c = GetParam();
    RecordFeeder feeder(c.rate, c.channels);
    const int n = feeder.frames;
    Channels programme(static_cast<size_t>(c.channels), std::vector<float>(static_cast<size_t>(c.subBlocks * n), 0.0f));
    c.signal(programme, c.rate, n);
    // Energies are the caller's; any distinct values show they are kept to the code's step.
    std::vector<double> energies;
    for (int b = 0; b < c.subBlocks; ++b)
        energies.push_back(0.37 * (b + 1));
    feedProgramme(feeder, programme, energies);

    // The last sub-block waits for its look-ahead.
    ASSERT_EQ(feeder.record.segmentCount(), c.subBlocks - 1);
    const ReadingModel model(programme, n);
    for (int b = 0; b + 1 < c.subBlocks; ++b) {
        const ProgrammeRecord::Segment s = feeder.record.segment(b);
        EXPECT_LE(std::abs(10.0 * std::log10(s.energy / energies[static_cast<size_t>(b)])), 0.005 + 1e-9) << "segment " << b;
        const std::vector<Expected> outcomes = model.expected(b);
        std::string why;
        bool matched = false;
        for (const Expected& e : outcomes) {
            const std::string m = mismatch(s, e);
            matched = matched || m.empty();
            if (why.size() < 600)
                why += "\n  " + m;
        }
        EXPECT_TRUE(matched) << "segment " << b << " matches none of " << outcomes.size() << " outcomes:" << why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProgrammeRecord, RecordAgainstModel,
    testing::Values(
        ModelCase{{"Silence"}, 48000, 2, 5, [](Channels&, int, int) {}},
        // A small click just below -6 dB of a louder one two frames later, one just above it.
        ModelCase{{"ClicksNearTheLevels"}, 48000, 1, 7,
                  [](Channels& x, int, int) {
                      for (auto [frame, height] : {std::pair{11, 0.9f}, {160, 0.5f}, {479, -0.7f}, {650, 0.3f}, {652, -0.6f}, {800, 0.26f}, {880, 0.5f}})
                          x[0][static_cast<size_t>(frame)] = height;
                  }},
        // A tone at a quarter of the rate repeating exactly every 4 frames: every other interval
        // reads the same, and only the first of them is read again.
        ModelCase{{"ExactlyRepeatingQuarterRateTone"}, 48000, 1, 5,
                  [](Channels& x, int, int) {
                      for (size_t i = 0; i < x[0].size(); ++i)
                          x[0][i] = i % 4 < 2 ? 0.6f : -0.6f;
                  }},
        ModelCase{{"Sine997Hz"}, 48000, 1, 8, [](Channels& x, int rate, int) { addSine(x[0], rate, 997.0, 0.7, 0.3); }},
        // Channels out of phase: each holds the peak in turn.
        ModelCase{{"Sine5kHzTwoPhases"}, 44100, 2, 8,
                  [](Channels& x, int rate, int) {
                      addSine(x[0], rate, 5000.0, 0.5, 0.0);
                      addSine(x[1], rate, 5000.0, 0.5, 2.0);
                  }},
        // Near 0.45 of the rate the curve reads low and the detector's reading decides the peak.
        ModelCase{{"SineNearTheTopOfTheBand"}, 48000, 1, 8, [](Channels& x, int rate, int) { addSine(x[0], rate, 21500.0, 0.9, 0.7); }},
        // 0.45 of the rate exactly repeats every 20 frames: many equal readings.
        ModelCase{{"SinesAtTheTopOfTheBandInTwoChannels"}, 44100, 2, 8,
                  [](Channels& x, int rate, int) {
                      addSine(x[0], rate, 0.45 * rate, 0.8, 0.1);
                      addSine(x[1], rate, 19800.0, 0.8, 1.3);
                  }},
        ModelCase{{"ToneBursts"}, 96000, 1, 6,
                  [](Channels& x, int rate, int n) {
                      addBurst(x[0], rate, 3000.0, 0.6, 100, 64);
                      addBurst(x[0], rate, 15000.0, 0.8, static_cast<size_t>(2 * n) - 40, 80);   // across two sub-blocks
                      addBurst(x[0], rate, 40000.0, 0.5, 1000, 50);
                      addBurst(x[0], rate, 1000.0, 0.3, 1500, 200);
                  }},
        ModelCase{{"SeededNoiseStereo"}, 48000, 2, 10,
                  [](Channels& x, int, int) {
                      addNoise(x[0], 1, 0.2f);
                      addNoise(x[1], 2, 0.2f);
                  }},
        // 40 frames a sub-block: the loudest interval is often the last, read by the detector alone.
        ModelCase{{"SeededNoiseAt8kHz"}, 8000, 1, 12, [](Channels& x, int, int) { addNoise(x[0], 3, 0.3f); }},
        // The same samples in both channels: both are read again.
        ModelCase{{"IdenticalChannels"}, 48000, 2, 6,
                  [](Channels& x, int, int) {
                      addNoise(x[0], 4, 0.25f);
                      x[1] = x[0];
                  }},
        // Over quiet noise, each channel in turn holds a burst; then a click in one channel beside a
        // tone near the top of the band in another.
        ModelCase{{"SixChannelsTakeTurns"}, 48000, 6, 9,
                  [](Channels& x, int rate, int n) {
                      const auto subBlock = static_cast<size_t>(n);
                      for (size_t c = 0; c < 6; ++c) {
                          addNoise(x[c], 10 + static_cast<uint32_t>(c), 0.02f);
                          addBurst(x[c], rate, 10000.0, 0.3 + 0.1 * static_cast<double>(c), c * subBlock + 40, 60);
                      }
                      x[1][6 * subBlock + 30] += 0.5f;
                      addSine(x[3], rate, 21000.0, 0.5, 0.4, 6 * subBlock, 2 * subBlock);
                  }}),
    mivotest::CaseName());

} // namespace
