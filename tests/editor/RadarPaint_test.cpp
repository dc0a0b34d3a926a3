#include "BKVuRadar.h"
#include "CFrame.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include "PixelProbe.h"
#include "RadarPaintSupport.h"
#include "NamedCase.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using radartest::History;
using radartest::RadarPaint;
using radartest::TestRadar;

namespace {

// A radar in an editor frame, refreshed on the frame's clock, which the test moves by hand.
class RadarOnTheFrameClock : public testing::Test {
protected:
    void open(mivokit::TickCount startTicks)
    {
        window.setTicks(startTicks);
        frame = new mivokit::CFrame(mivokit::CRect(0, 0, 460, 200));
        ASSERT_TRUE(frame->open(window.getHandle()));
        radar = std::make_unique<TestRadar>(frame, frame->getTicks());
        radar->setVisible(true);
    }
    ~RadarOnTheFrameClock() override
    {
        radar.reset();
        if (frame != nullptr) {
            frame->close();
            frame->forget();
        }
    }
    // A refresh `ms` after the one before, as the editor's timer makes them during a pass: one
    // slot far from the probed ones has a new level each time, so every refresh has something new
    // to show.
    void refreshAfter(std::uint32_t ms)
    {
        window.advanceClock(ms);
        history[180] = refreshes++ % 2 == 0 ? -9.0f : -6.0f;
        radar->setHistories({history.data(), 10}, {history.data(), 20}, 0.0f, frame->getTicks());
    }

    mivokit::OffscreenWindow window;
    mivokit::CFrame* frame = nullptr;
    std::unique_ptr<TestRadar> radar;
    History history = radartest::flatHistory(-6.0f);
    int refreshes = 0;
};

struct RateCase {
    std::string name;
    mivokit::TickCount startTicks;       // the clock when the radar is made
    std::vector<std::uint32_t> gapsInMs; // between the refreshes, the first from the radar's making
    int pictures;                        // how many of them paint
};

class PaintRate : public RadarOnTheFrameClock, public testing::WithParamInterface<RateCase> {};

// At most one paint per 1/30 s, counted from the last paint, on a clock that wraps at 2^32 ms.
TEST_P(PaintRate, PaintsAtMostThirtyTimesASecond)
{
    open(GetParam().startTicks);
    for (const std::uint32_t gap : GetParam().gapsInMs) {
        refreshAfter(gap);
    }
    EXPECT_EQ(radar->shownPictures, GetParam().pictures);
}

constexpr mivokit::TickCount kNearTheWrap = 0xFFFFFFFFu - 60u; // 50 ms on lies before the wrap, 90 after

INSTANTIATE_TEST_SUITE_P(
    BKVuRadar, PaintRate,
    testing::Values(RateCase{"TwentyMsApartPaintOnce", 1000, {50, 20}, 1},
                    RateCase{"FortyMsApartPaintTwice", 1000, {50, 40}, 2},
                    RateCase{"ThirtyThreeMsIsTooSoon", 1000, {50, 33}, 1},
                    RateCase{"ThirtyFourMsIsLongEnough", 1000, {50, 34}, 2},
                    RateCase{"TooSoonAfterTheRadarIsMade", 1000, {20}, 0},
                    RateCase{"SkippedRefreshDoesNotRestartTheWait", 1000, {50, 20, 20}, 2},
                    RateCase{"EditorRefreshEvery50Ms", 1000, {50, 50, 50, 50}, 4},
                    RateCase{"FortyMsApartAcrossTheClockWrap", kNearTheWrap, {50, 40}, 2},
                    RateCase{"TwentyMsApartAcrossTheClockWrap", kNearTheWrap, {50, 20, 20}, 2}),
    [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

// What the radar paints reaches the editor frame, at the radar's place.
TEST_F(RadarOnTheFrameClock, PaintedPictureShowsInTheFrame)
{
    open(1000);
    refreshAfter(50);
    refreshAfter(50);
    window.advanceClock(10);
    cairo_surface_t* frameImage = window.getPlatformFrame()->getImage();
    PngOnFailure png(frameImage);
    // A wedge of the source circle just behind its write position (10), at the radar's offset
    // (5, 30) in the frame.
    const radartest::PointPx wedge = radartest::pointAt(radartest::kSourceCentre, 5.0, 42.0);
    EXPECT_TRUE(pixelprobe::pixelNear(frameImage, 5 + static_cast<int>(wedge.x), 30 + static_cast<int>(wedge.y),
                                      radartest::kBandColours[2], 3));
}

// A hidden radar paints nothing; shown again, it paints at the next refresh.
TEST_F(RadarOnTheFrameClock, HiddenRadarPaintsNothing)
{
    open(1000);
    radar->setVisible(false);
    for (int i = 0; i < 5; ++i) {
        refreshAfter(50);
    }
    EXPECT_EQ(radar->shownPictures, 0);
    EXPECT_EQ(radar->getView()->getImage(), nullptr);
    // The fade still follows the positions.
    EXPECT_GT(radar->getFade(BKVuRadar::kSourceSide)[9], 0.99f);

    radar->setVisible(true);
    refreshAfter(1);
    EXPECT_EQ(radar->shownPictures, 1);
    EXPECT_NE(radar->getView()->getImage(), nullptr);
}

// A refresh that arrives while a paint is under way (from something the paint called) does not
// paint inside it, but its positions are taken.
TEST_F(RadarPaint, RefreshDuringAPaintDoesNotPaintAgain)
{
    int nestedCalls = 0;
    radar.duringReadouts = [&] {
        if (nestedCalls++ == 0) {
            radar.setHistories({source.data(), 200}, {processed.data(), 210}, 0.0f, ticks + 1000);
        }
    };
    refresh(10, 20);
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_EQ(radar.shownPictures, 1);
    // The outer call stored its positions first; the nested call's remain.
    EXPECT_EQ(radar.getWritePosition(BKVuRadar::kSourceSide), 200);
    EXPECT_EQ(radar.getWritePosition(BKVuRadar::kProcessedSide), 210);

    radar.duringReadouts = nullptr;
    refresh(11, 21);
    EXPECT_EQ(radar.shownPictures, 2) << "the flag is cleared after the paint";
}

// What the editor changes between two refreshes, and how many pictures the refreshes that follow
// paint: a radar whose inputs stay the same paints nothing, however long the editor refreshes it.
struct IdleCase : mivotest::NamedCase {
    std::function<void(TestRadar&, History& source, int& sourcePosition)> change;
    int pictures;
};

class IdleRadar : public RadarPaint, public testing::WithParamInterface<IdleCase> {};

TEST_P(IdleRadar, PaintsOnlyWhatChanged)
{
    radar.setSourceActive(true);
    int sourcePosition = 40;
    refreshSettled(sourcePosition, 40);
    const int settled = radar.shownPictures;
    ASSERT_EQ(settled, 2) << "the first picture, then the fade of its positions";
    for (int i = 0; i < 20; ++i) {
        refresh(sourcePosition, 40);
    }
    EXPECT_EQ(radar.shownPictures, settled) << "a second of idle refreshes paints nothing";

    GetParam().change(radar, source, sourcePosition);
    for (int i = 0; i < 20; ++i) {
        refresh(sourcePosition, 40);
    }
    EXPECT_EQ(radar.shownPictures - settled, GetParam().pictures);
}

std::array<float, BKVuRadar::kSummaryValueCount> summaryWithIntegrated(float integrated)
{
    std::array<float, BKVuRadar::kSummaryValueCount> summary{};
    summary[0] = integrated;
    return summary;
}

INSTANTIATE_TEST_SUITE_P(
    BKVuRadar, IdleRadar,
    testing::Values(
        IdleCase{{"NothingChanged"}, [](TestRadar&, History&, int&) {}, 0},
        IdleCase{{"AHistoryValue"}, [](TestRadar&, History& source, int&) { source[100] = -20.0f; }, 1},
        IdleCase{{"AHistoryValueThatIsNoNumberOnce"},
                 [](TestRadar&, History& source, int&) { source[100] = std::numeric_limits<float>::quiet_NaN(); }, 1},
        // The pointer moves at once; the fade follows the position one refresh later.
        IdleCase{{"AWritePosition"}, [](TestRadar&, History&, int& position) { ++position; }, 2},
        IdleCase{{"AReadout"},
                 [](TestRadar& radar, History&, int&) {
                     radar.setSummary(BKVuRadar::kSourceSide, summaryWithIntegrated(-23.0f));
                 },
                 1},
        IdleCase{{"TheTimeText"}, [](TestRadar& radar, History&, int&) { radar.setTimeText("00:00:01"); }, 1},
        IdleCase{{"TheSameTimeText"}, [](TestRadar& radar, History&, int&) { radar.setTimeText("00:00:00"); }, 0},
        IdleCase{{"TheTarget"}, [](TestRadar& radar, History&, int&) { radar.setTarget(-16.0f); }, 1},
        IdleCase{{"HiddenAndShownAgain"},
                 [](TestRadar& radar, History&, int&) {
                     radar.setVisible(false);
                     radar.setVisible(true);
                 },
                 1},
        IdleCase{{"Hidden"}, [](TestRadar& radar, History&, int&) { radar.setVisible(false); }, 0}),
    mivotest::CaseName());

// A loudness history as a programme leaves it: a level that wanders slowly, with the short-term
// ups and downs of speech and music on top, and a stretch of silence.
History programmeHistory(float meanDb, float spreadDb, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<float> noise(0.0f, spreadDb);
    History history;
    for (int slot = 0; slot < BKVuRadar::kSlotCount; ++slot) {
        const float drift = 4.0f * static_cast<float>(std::sin(slot * 2.0 * std::numbers::pi / 140.0));
        history[static_cast<std::size_t>(slot)] = meanDb + drift + noise(generator);
    }
    std::fill(history.begin() + 300, history.begin() + 312, -90.0f);
    return history;
}

// The picture to look at: a radar in the middle of a correction pass, both sides with results.
TEST_F(RadarPaint, BusyRadarShowsRingsGridPointersAndReadouts)
{
    radar.setTarget(-23.0f);
    radar.setUnitText("LUFS");
    radar.setTimeText("00:03:27");
    radar.setChannelCount(2);
    radar.setFullCircleText("Full Circle: 4 min");
    radar.setSourceActive(true);
    radar.setProcessedActive(true);
    std::array<float, BKVuRadar::kSummaryValueCount> sourceSummary{};
    sourceSummary[0] = -18.7f;
    sourceSummary[1] = 9.4f;
    sourceSummary[15] = -11.2f;
    sourceSummary[2] = -0.3f;
    sourceSummary[3] = 0.4f;
    std::fill(sourceSummary.begin() + 4, sourceSummary.begin() + 8, -99.0f); // no such channels
    std::array<float, BKVuRadar::kSummaryValueCount> processedSummary{};
    processedSummary[0] = -23.0f;
    processedSummary[1] = 8.1f;
    processedSummary[15] = -15.9f;
    processedSummary[2] = -2.1f;
    processedSummary[3] = -2.0f;
    std::fill(processedSummary.begin() + 4, processedSummary.begin() + 8, -99.0f);
    radar.setSummary(BKVuRadar::kSourceSide, sourceSummary);
    radar.setSummary(BKVuRadar::kProcessedSide, processedSummary);

    source = programmeHistory(-19.0f, 3.0f, 7);
    processed = programmeHistory(-23.0f, 2.5f, 11);
    refreshSettled(250, 250);
    // Written as png/RadarPaint.BusyRadar....png in the test folder whether the test passes or not,
    // for a look at the whole picture.
    ScopedEnvironment keepPng;
    keepPng.set("MIVO_KEEP_PNG", "1");
    PngOnFailure png(image());
    ASSERT_NE(image(), nullptr);
    // Every band shows in both circles; the source, 4 dB above the target on average, reaches the
    // yellow band far more often than the corrected programme.
    std::array<std::array<int, 4>, 2> bandPixels{};
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        for (std::size_t band = 0; band < radartest::kBandColours.size(); ++band) {
            bandPixels[static_cast<std::size_t>(side)][band] =
                pixelprobe::countPixels(image(), radartest::circleArea(side), [&](const Rgba& c) {
                    return pixelprobe::near(c, radartest::kBandColours[band], 2);
                });
            EXPECT_GT(bandPixels[static_cast<std::size_t>(side)][band], 50) << "side " << side << ", band " << band;
        }
    }
    EXPECT_GT(bandPixels[0][3], 2 * bandPixels[1][3]);
    // Readouts of both sides and the bottom row.
    EXPECT_FALSE(radartest::inkOf(image(), {129, 10, 180, 125}).empty());
    EXPECT_FALSE(radartest::inkOf(image(), {261, 10, 310, 125}).empty());
    EXPECT_FALSE(radartest::inkOf(image(), {124, 135, 321, 150}).empty());
}

} // namespace
