#include "BKVuRadar.h"

#include "PixelProbe.h"
#include "RadarPaintSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using radartest::PointPx;
using radartest::RadarPaint;

namespace {

constexpr Rgba kGridColour{48, 82, 101, 255};
constexpr Rgba kTargetRingColour{75, 115, 130, 255};
constexpr Rgba kPointerColour{75, 115, 130, 255};

int brightness(const Rgba& colour)
{
    return std::max({colour.r, colour.g, colour.b});
}

// A smoothed line's pixel: the line's colour times the share of the pixel it covers, which is at
// least `minCoverage`. Each channel within `tolerance` of the best fitting share.
testing::AssertionResult lineColour(const Rgba& actual, const Rgba& line, double minCoverage, int tolerance = 4)
{
    const double dot = actual.r * line.r + actual.g * line.g + actual.b * line.b;
    const double norm = line.r * line.r + line.g * line.g + line.b * line.b;
    const double coverage = dot / norm;
    const Rgba fitted = radartest::scaled(line, coverage);
    if (coverage >= minCoverage && coverage <= 1.02 && pixelprobe::near(actual, fitted, tolerance)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << actual << " is not " << line << " at a coverage of " << minCoverage
                                       << " or more (best fit " << coverage << ")";
}

// The brightest pixel along the ray from `centre` at `degrees`, between two radii.
struct Peak {
    double radiusPx = 0;
    Rgba colour{0, 0, 0, 255};
};

Peak brightestAlongRay(cairo_surface_t* image, const PointPx& centre, double degrees, double fromPx, double toPx)
{
    Peak peak;
    for (double radius = fromPx; radius <= toPx; radius += 0.25) {
        const Rgba colour = radartest::colourAt(image, radartest::pointAt(centre, degrees, radius));
        if (brightness(colour) > brightness(peak.colour)) {
            peak = {radius, colour};
        }
    }
    return peak;
}

// Grid lines are smoothed: a pixel shows the line's colour in proportion to how much of it the
// line covers. Sampled along many rays, the best covered pixel shows the colour itself.
class RadarGrid : public RadarPaint {
protected:
    RadarGrid()
    {
        radar.drawsRings = false;
        radar.drawsPointer = false;
        radar.drawsReadouts = false;
        refresh(0, 0);
    }
};

// Five rings around each centre, at the inner radius, the outer radius and evenly between; the
// target ring stands out in its own colour.
TEST_F(RadarGrid, RingsLieAtTheirRadiiInTheirColours)
{
    PngOnFailure png(image());
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        std::array<int, 5> bestOfRing{};
        for (int ring = 0; ring <= 4; ++ring) {
            const double radiusPx = radartest::ringRadiusPx(ring);
            Peak best;
            // Rays between the spokes, away from them, so that only the ring is met.
            for (double degrees = 0.0; degrees < 360.0; degrees += 30.0) {
                for (double step = 8.0; step <= 22.0; step += 1.0) {
                    const Peak peak = brightestAlongRay(image(), radartest::centreOf(side), degrees + step,
                                                        radiusPx - 3.0, radiusPx + 3.0);
                    EXPECT_NEAR(peak.radiusPx, radiusPx, 1.0)
                        << "side " << side << ", ring " << ring << " at " << degrees + step << " degrees";
                    if (brightness(peak.colour) > brightness(best.colour)) {
                        best = peak;
                    }
                }
            }
            const Rgba expected = ring == 3 ? kTargetRingColour : kGridColour;
            // The inner circle, 0.2 px a segment, is the faintest.
            EXPECT_TRUE(lineColour(best.colour, expected, 0.4)) << "side " << side << ", ring " << ring;
            bestOfRing[static_cast<std::size_t>(ring)] = brightness(best.colour);
        }
        // The target ring is brighter and wider than the others.
        for (const int ring : {0, 1, 2, 4}) {
            EXPECT_GT(bestOfRing[3], bestOfRing[static_cast<std::size_t>(ring)] + 10) << "side " << side;
        }
    }
}

// Twelve spokes, one every 30 degrees from the inner circle to the outer one, and nothing between
// them.
TEST_F(RadarGrid, TwelveSpokesRunFromTheInnerToTheOuterCircle)
{
    PngOnFailure png(image());
    const double between = (radartest::ringRadiusPx(1) + radartest::ringRadiusPx(2)) / 2.0;
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        const PointPx centre = radartest::centreOf(side);
        for (int spoke = 0; spoke < 12; ++spoke) {
            const double degrees = spoke * 30.0;
            // Across the spoke: the brightest pixel lies on it and has its colour, darkened at most
            // by how the line crosses the pixels.
            Rgba best{0, 0, 0, 255};
            double bestOffset = 0.0;
            for (double offset = -2.0; offset <= 2.0; offset += 0.25) {
                const PointPx onSpoke = radartest::pointAt(centre, degrees, between);
                const PointPx across = radartest::pointAt(onSpoke, degrees + 90.0, offset);
                const Rgba colour = radartest::colourAt(image(), across);
                if (brightness(colour) > brightness(best)) {
                    best = colour;
                    bestOffset = offset;
                }
            }
            EXPECT_LE(std::abs(bestOffset), 1.0) << "side " << side << ", spoke at " << degrees;
            EXPECT_TRUE(lineColour(best, kGridColour, 0.6)) << "side " << side << ", spoke at " << degrees;
            EXPECT_TRUE(radartest::isBlack(radartest::colourAt(image(), radartest::pointAt(centre, degrees + 15.0, between))))
                << "side " << side << ", between spokes at " << degrees + 15.0;
            // Nothing inside the inner circle or outside the outer one.
            EXPECT_TRUE(radartest::isBlack(radartest::colourAt(image(), radartest::pointAt(centre, degrees, 9.0))));
            EXPECT_TRUE(radartest::isBlack(radartest::colourAt(image(), radartest::pointAt(centre, degrees, 63.5))));
        }
    }
}

// The weighted middle of the ink around one centre, as an angle clockwise from 12 o'clock and a
// distance from the centre.
struct InkMiddle {
    double degrees = 0;
    double radiusPx = 0;
};

InkMiddle inkMiddle(cairo_surface_t* image, int side)
{
    const pixelprobe::PixelRect area = radartest::circleArea(side);
    const PointPx centre = radartest::centreOf(side);
    double sumX = 0;
    double sumY = 0;
    double sum = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const double weight = brightness(pixelprobe::pixelAt(image, x, y));
            sumX += weight * (x + 0.5 - centre.x);
            sumY += weight * (centre.y - (y + 0.5));
            sum += weight;
        }
    }
    if (sum == 0) {
        return {};
    }
    const double dx = sumX / sum;
    const double dy = sumY / sum;
    double degrees = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
    if (degrees < 0) {
        degrees += 360.0;
    }
    return {degrees, std::hypot(dx, dy)};
}

// The difference between two angles, -180 to 180 degrees.
double angleBetween(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

struct PointerCase {
    std::string name;
    int sourcePosition;
    int processedPosition;
    double sourceDegrees; // where each pointer should point
    double processedDegrees;
};

class Pointer : public RadarPaint, public testing::WithParamInterface<PointerCase> {
protected:
    Pointer()
    {
        radar.drawsRings = false;
        radar.drawsGrid = false;
        radar.drawsReadouts = false;
    }
};

// The pointer is a line from the inner to the outer circle at the write position, one degree a
// slot clockwise from 12 o'clock: 90 points to 3 o'clock; 359 lies just left of 12 o'clock, 0 on
// it.
TEST_P(Pointer, PointsAtTheWritePosition)
{
    refresh(GetParam().sourcePosition, GetParam().processedPosition);
    PngOnFailure png(image());
    const double middleRadiusPx = (radartest::kInnerRadiusPx + radartest::kOuterRadiusPx) / 2.0;
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        const double expected = side == BKVuRadar::kSourceSide ? GetParam().sourceDegrees : GetParam().processedDegrees;
        const InkMiddle middle = inkMiddle(image(), side);
        EXPECT_NEAR(angleBetween(middle.degrees, expected), 0.0, 0.4) << "side " << side;
        EXPECT_NEAR(middle.radiusPx, middleRadiusPx, 1.0) << "side " << side;
        // Drawn in its colour, 1.5 px wide: the pixel on it halfway out is fully covered.
        const Rgba onLine = radartest::colourAt(image(), radartest::pointAt(radartest::centreOf(side), expected, 30.0));
        EXPECT_GT(brightness(onLine), 100) << "side " << side << ": " << onLine;
    }
}

INSTANTIATE_TEST_SUITE_P(BKVuRadar, Pointer,
                         testing::Values(PointerCase{"ThreeAndNineOClock", 90, 270, 90.0, 270.0},
                                         PointerCase{"JustBeforeTwelveOClock", 359, 358, 359.0, 358.0},
                                         PointerCase{"TwelveOClock", 0, 1, 0.0, 1.0},
                                         PointerCase{"Diagonals", 45, 225, 45.0, 225.0},
                                         PointerCase{"PositionsTakenAroundTheCircle", 450, -1, 90.0, 359.0}),
                         [](const testing::TestParamInfo<PointerCase>& info) { return info.param.name; });

// From position 359 to 0 the pointer moves across 12 o'clock, from its left to on it.
TEST_F(Pointer, CrossesTwelveOClockFrom359To0)
{
    std::vector<double> offsets;
    for (const int position : {358, 359, 0, 1}) {
        refresh(position, position);
        offsets.push_back(angleBetween(inkMiddle(image(), BKVuRadar::kSourceSide).degrees, 0.0));
    }
    EXPECT_NEAR(offsets[0], -2.0, 0.4);
    EXPECT_NEAR(offsets[1], -1.0, 0.4);
    EXPECT_NEAR(offsets[2], 0.0, 0.4);
    EXPECT_NEAR(offsets[3], 1.0, 0.4);
}

// In the whole picture the pointer is drawn over the grid: along 3 o'clock it hides the spoke.
TEST_F(RadarPaint, PointerIsDrawnOverTheSpoke)
{
    const PointPx onSpoke = radartest::pointAt(radartest::kSourceCentre, 90.0, 30.0);
    refresh(0, 0);
    const Rgba spoke = radartest::colourAt(image(), onSpoke);
    refresh(90, 0);
    PngOnFailure png(image());
    const Rgba pointer = radartest::colourAt(image(), onSpoke);
    EXPECT_TRUE(lineColour(spoke, kGridColour, 0.8)) << "the spoke alone";
    EXPECT_TRUE(pixelprobe::colourNear(pointer, kPointerColour, 3)) << "the pointer over the spoke";
}

} // namespace
