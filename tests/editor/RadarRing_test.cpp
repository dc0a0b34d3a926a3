#include "BKVuRadar.h"

#include "PixelProbe.h"
#include "RadarPaintSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using radartest::kBandColours;
using radartest::RadarPaint;

namespace {

// Only the rings are drawn, so that every pixel of a circle belongs to a wedge or to the black
// background.
class HistoryRing : public RadarPaint {
protected:
    HistoryRing()
    {
        radar.drawsGrid = false;
        radar.drawsPointer = false;
        radar.drawsReadouts = false;
    }
};

int wedgePixelCount(cairo_surface_t* image, int side)
{
    return pixelprobe::countPixels(image, radartest::circleArea(side),
                                   [](const Rgba& c) { return !radartest::isBlack(c); });
}

// What a wedge reaching `reachPx` shows at `radiusPx` from the centre: the band of the texture
// between two grid rings, or the background beyond its end. Empty where the answer depends on
// how a boundary pixel is cut: within 0.75 px of a band edge, or 1.5 px of the wedge's end, which
// the ring's hairline edge darkens.
std::optional<Rgba> expectedWedgeColour(double radiusPx, double reachPx)
{
    for (int ring = 0; ring <= 4; ++ring) {
        if (std::abs(radiusPx - radartest::ringRadiusPx(ring)) < 0.75) {
            return std::nullopt;
        }
    }
    if (std::abs(radiusPx - reachPx) < 1.5) {
        return std::nullopt;
    }
    if (radiusPx < radartest::kInnerRadiusPx || radiusPx > reachPx) {
        return Rgba{0, 0, 0, 255};
    }
    const int band = static_cast<int>((radiusPx - radartest::kInnerRadiusPx) /
                                      (radartest::ringRadiusPx(1) - radartest::kInnerRadiusPx));
    return kBandColours[static_cast<std::size_t>(band)];
}

struct RingCase {
    std::string name;
    float target;      // dB
    float dbPerRing;   // dB
    float level;       // every slot of both histories, dB
    double reachRings; // where the wedges end, in rings from the inner circle (0 to 4); 0: none
};

class RingLevels : public HistoryRing, public testing::WithParamInterface<RingCase> {};

// Along 3 o'clock, from the inner circle outwards, a wedge shows the texture's bands up to its
// level. The write position lies just after those slots, so their fade is nearly 1.
TEST_P(RingLevels, WedgesReachTheirLevelInTheTextureBands)
{
    const RingCase& ringCase = GetParam();
    radar.setTarget(ringCase.target);
    radar.setDbPerRing(ringCase.dbPerRing);
    source = radartest::flatHistory(ringCase.level);
    processed = source;
    refreshSettled(100, 100);
    PngOnFailure png(image());

    const double reachPx = radartest::ringRadiusPx(0) +
                           (radartest::kOuterRadiusPx - radartest::kInnerRadiusPx) * ringCase.reachRings / 4.0;
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        if (ringCase.reachRings == 0.0) {
            EXPECT_EQ(wedgePixelCount(image(), side), 0) << "side " << side;
            continue;
        }
        const radartest::PointPx centre = radartest::centreOf(side);
        double lastLitRadius = 0.0;
        for (double radius = 6.0; radius < radartest::kOuterRadiusPx + 4.0; radius += 0.25) {
            const radartest::PointPx point = radartest::pointAt(centre, 90.0, radius);
            if (!radartest::isBlack(radartest::colourAt(image(), point))) {
                lastLitRadius = radius;
            }
        }
        // The pixel holding a probe point lies within half a pixel of it.
        EXPECT_NEAR(lastLitRadius, reachPx, 1.0) << "side " << side;
        for (double radius = 6.0; radius < radartest::kOuterRadiusPx + 4.0; radius += 0.5) {
            const std::optional<Rgba> expected = expectedWedgeColour(radius, reachPx);
            if (expected) {
                const radartest::PointPx point = radartest::pointAt(centre, 90.0, radius);
                EXPECT_TRUE(pixelprobe::colourNear(radartest::colourAt(image(), point), *expected, 2))
                    << "side " << side << ", " << radius << " px from the centre";
            }
        }
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kMinusInfinity = -std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    BKVuRadar, RingLevels,
    testing::Values(
        // The target lies on ring 3, each ring 6 dB apart.
        RingCase{"AtTheTarget", -6.0f, 6.0f, -6.0f, 3.0},
        RingCase{"HalfARingBelow", -6.0f, 6.0f, -9.0f, 2.5},
        RingCase{"OneRingAbove", -6.0f, 6.0f, 0.0f, 4.0},
        RingCase{"FarAboveStopsAtTheOuterCircle", -6.0f, 6.0f, 30.0f, 4.0},
        RingCase{"EighteenDbBelowDrawsNoWedge", -6.0f, 6.0f, -24.0f, 0.0},
        RingCase{"ResetHistoryDrawsNoWedge", -6.0f, 6.0f, -90.0f, 0.0},
        RingCase{"OtherTargetAndRingSpacing", -23.0f, 3.0f, -26.0f, 2.0},
        RingCase{"MinusInfinityDrawsNoWedge", -23.0f, 6.0f, kMinusInfinity, 0.0},
        RingCase{"NotANumberDrawsNoWedge", -23.0f, 6.0f, kNaN, 0.0}),
    [](const testing::TestParamInfo<RingCase>& info) { return info.param.name; });

TEST_F(HistoryRing, SideWithoutAHistoryDrawsNoRing)
{
    processed = radartest::flatHistory(0.0f);
    radar.setHistories({nullptr, 100}, {processed.data(), 100}, 0.0f, ticks += 50);
    radar.setHistories({nullptr, 100}, {processed.data(), 100}, 0.0f, ticks += 50);
    PngOnFailure png(image());
    EXPECT_EQ(wedgePixelCount(image(), BKVuRadar::kSourceSide), 0);
    EXPECT_GT(wedgePixelCount(image(), BKVuRadar::kProcessedSide), 5000);
}

// Slots lie one a degree clockwise from 12 o'clock: a run of loud slots shows as a block of full
// wedges at those degrees, and nothing either side of it.
TEST_F(HistoryRing, EachSlotLiesAtItsOwnDegree)
{
    constexpr int kRunLength = 10;
    for (int i = 0; i < kRunLength; ++i) {
        source[static_cast<std::size_t>(40 + i)] = 0.0f;
        processed[static_cast<std::size_t>(300 + i)] = 0.0f;
    }
    refreshSettled(55, 315);
    PngOnFailure png(image());
    for (const auto& [side, first] : {std::pair{BKVuRadar::kSourceSide, 40}, std::pair{BKVuRadar::kProcessedSide, 300}}) {
        const radartest::PointPx centre = radartest::centreOf(side);
        for (const double degrees : {first + 4.0, first + kRunLength - 4.0}) {
            EXPECT_TRUE(pixelprobe::colourNear(radartest::colourAt(image(), radartest::pointAt(centre, degrees, 54.0)),
                                               kBandColours[3], 2))
                << "side " << side << " at " << degrees << " degrees";
        }
        for (const double degrees : {first - 2.0, first + kRunLength + 2.0, first + 180.0}) {
            EXPECT_TRUE(radartest::isBlack(radartest::colourAt(image(), radartest::pointAt(centre, degrees, 54.0))))
                << "side " << side << " at " << degrees << " degrees";
        }
    }
}

// The ring's quad strip winds clockwise on screen: its quads are back faces. A context left with
// back-face culling on must still show the whole ring, a disc from the inner circle to the target
// ring for a history at the target.
TEST_F(HistoryRing, RingsShowWithBackFaceCullingLeftOn)
{
    source = radartest::flatHistory(-6.0f);
    processed = source;
    refresh(100, 100);
    ASSERT_TRUE(radar.getView()->makeContextCurrent());
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    refresh(100, 100);
    PngOnFailure png(image());
    const double discArea = std::numbers::pi * (std::pow(radartest::ringRadiusPx(3), 2.0) -
                                                std::pow(radartest::kInnerRadiusPx, 2.0)); // about 6800 px
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        EXPECT_NEAR(wedgePixelCount(image(), side), discArea, 0.03 * discArea) << "side " << side;
    }
}

struct FadeCase {
    std::string name;
    int sourcePosition;
    int processedPosition;
};

class RingFade : public HistoryRing, public testing::WithParamInterface<FadeCase> {};

// The fade of a slot by its age, slot (p + k) mod 360 for write position p.
double fadeOf(int k)
{
    return 1.0 - std::pow(360.0 - k, 3) / std::pow(359.0, 3);
}

// Wedges just behind the write position shine at full strength; those just ahead of it, the
// oldest, have nearly faded out.
TEST_P(RingFade, SlotsBehindThePositionAreBrighterThanSlotsAtIt)
{
    source = radartest::flatHistory(0.0f); // full wedges, the outer band yellow
    processed = source;
    refreshSettled(GetParam().sourcePosition, GetParam().processedPosition);
    PngOnFailure png(image());
    const Rgba yellow = kBandColours[3];
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        const int position = side == BKVuRadar::kSourceSide ? GetParam().sourcePosition : GetParam().processedPosition;
        const radartest::PointPx centre = radartest::centreOf(side);
        // Five degrees either side: slots k = 354/355 behind, k = 4/5 at and after the position.
        const Rgba behind = radartest::colourAt(image(), radartest::pointAt(centre, position - 5.0, 54.0));
        const Rgba ahead = radartest::colourAt(image(), radartest::pointAt(centre, position + 5.0, 54.0));
        EXPECT_TRUE(pixelprobe::colourNear(behind, yellow, 2)) << "side " << side;
        EXPECT_TRUE(pixelprobe::colourNear(ahead, radartest::scaled(yellow, fadeOf(5)), 3)) << "side " << side;
        EXPECT_GT(behind.r, ahead.r + 200) << "side " << side;
    }
}

INSTANTIATE_TEST_SUITE_P(BKVuRadar, RingFade,
                         testing::Values(FadeCase{"SidesApart", 195, 75},
                                         FadeCase{"BehindAcrossTwelveOClock", 2, 3},
                                         FadeCase{"AheadAcrossTwelveOClock", 358, 357}),
                         [](const testing::TestParamInfo<FadeCase>& info) { return info.param.name; });

// A paint shades the slots by the fade of the positions handed over the refresh before: on a new
// radar, whose fade is still dark everywhere, the first paint shows no wedge.
TEST_F(HistoryRing, PaintShadesByTheFadeOfTheRefreshBefore)
{
    source = radartest::flatHistory(0.0f);
    processed = source;
    refresh(100, 100);
    EXPECT_EQ(wedgePixelCount(image(), BKVuRadar::kSourceSide), 0);

    refresh(200, 200);
    PngOnFailure png(image());
    const radartest::PointPx centre = radartest::centreOf(BKVuRadar::kSourceSide);
    // Shaded as for position 100: bright at 95 degrees, dark at 195 (still bright for 200).
    EXPECT_TRUE(pixelprobe::colourNear(radartest::colourAt(image(), radartest::pointAt(centre, 95.0, 54.0)),
                                       kBandColours[3], 2));
    EXPECT_LT(radartest::colourAt(image(), radartest::pointAt(centre, 195.0, 54.0)).r, 200);
}

} // namespace
