#pragma once

// The radar's paint as the tests drive it: a radar whose parts can be left out, a clock that moves
// on between refreshes, and where the picture's parts lie in the editor's 445 x 151 window.

#include "BKVuRadar.h"

#include "PixelProbe.h"
#include "RadarTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace radartest {

// Window pixels, origin at the top left. Model x runs from -1 to 1 over the width, and y is
// stretched to the same pixels per unit; the picture is lifted by 0.08 before that stretch.
constexpr double kPixelsPerUnit = kWidth / 2.0; // 222.5
constexpr double kCentreYPx = kHeight / 2.0 - (-0.04 + 0.08) * kPixelsPerUnit; // 66.6

struct PointPx {
    double x = 0;
    double y = 0;
};

// The circle centres: x = -0.7 and +0.7.
constexpr PointPx kSourceCentre{(1.0 - 0.7) * kPixelsPerUnit, kCentreYPx};    // (66.75, 66.6)
constexpr PointPx kProcessedCentre{(1.0 + 0.7) * kPixelsPerUnit, kCentreYPx}; // (378.25, 66.6)

inline PointPx centreOf(int side)
{
    return side == BKVuRadar::kSourceSide ? kSourceCentre : kProcessedCentre;
}

constexpr double kInnerRadiusPx = 0.054 * kPixelsPerUnit; // 12.0
constexpr double kOuterRadiusPx = 0.27 * kPixelsPerUnit;  // 60.1

// Grid ring i of 0 (the inner circle) to 4 (the outer one); ring 3 is the target ring (48.1 px).
inline double ringRadiusPx(int ring)
{
    return kInnerRadiusPx + (kOuterRadiusPx - kInnerRadiusPx) * ring / 4.0;
}

// The point `radiusPx` from `centre` at `degrees` clockwise from 12 o'clock.
inline PointPx pointAt(const PointPx& centre, double degrees, double radiusPx)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centre.x + std::sin(radians) * radiusPx, centre.y - std::cos(radians) * radiusPx};
}

// The colour of the pixel that holds `point`.
inline pixelprobe::Rgba colourAt(cairo_surface_t* image, const PointPx& point)
{
    return pixelprobe::pixelAt(image, static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)));
}

// The pixels around one circle, grid and pointer included.
inline pixelprobe::PixelRect circleArea(int side)
{
    const PointPx centre = centreOf(side);
    const int reach = static_cast<int>(kOuterRadiusPx) + 3;
    return {static_cast<int>(centre.x) - reach, static_cast<int>(centre.y) - reach, static_cast<int>(centre.x) + reach,
            static_cast<int>(centre.y) + reach};
}

inline bool isBlack(const pixelprobe::Rgba& colour)
{
    return colour.r == 0 && colour.g == 0 && colour.b == 0;
}

// The wedge texture's colours from the inner circle outwards, one band between two grid rings.
constexpr std::array<pixelprobe::Rgba, 4> kBandColours{
    {{32, 168, 168, 255}, {0, 182, 96, 255}, {74, 237, 90, 255}, {249, 198, 0, 255}}};

inline pixelprobe::Rgba scaled(const pixelprobe::Rgba& colour, double factor)
{
    return {static_cast<int>(std::lround(colour.r * factor)), static_cast<int>(std::lround(colour.g * factor)),
            static_cast<int>(std::lround(colour.b * factor)), 255};
}

// A radar made as the editor makes it, whose parts can each be left out of the paint, counting
// the pictures it shows.
class TestRadar : public BKVuRadar {
public:
    explicit TestRadar(mivokit::CFrame* frame = nullptr, mivokit::TickCount ticks = kStartTicks)
        : BKVuRadar(ParentRecord{nullptr, frame}, ticks, -6.0f, 6.0f, -9.0f, 5, 30, kWidth, kHeight, 0)
    {
    }

    void drawHistoryRing(int side) override
    {
        if (drawsRings) {
            BKVuRadar::drawHistoryRing(side);
        }
    }
    void drawGrid(int side) override
    {
        if (drawsGrid) {
            BKVuRadar::drawGrid(side);
        }
    }
    void drawPointer(int side) override
    {
        if (drawsPointer) {
            BKVuRadar::drawPointer(side);
        }
    }
    void drawReadouts() override
    {
        if (duringReadouts) {
            duringReadouts();
        }
        if (drawsReadouts) {
            BKVuRadar::drawReadouts();
        }
    }
    void swapBuffers() override
    {
        ++shownPictures;
        BKVuRadar::swapBuffers();
    }

    bool drawsRings = true;
    bool drawsGrid = true;
    bool drawsPointer = true;
    bool drawsReadouts = true;
    std::function<void()> duringReadouts; // called inside the paint, before the readouts
    int shownPictures = 0;
};

using History = std::array<float, BKVuRadar::kSlotCount>;

inline History flatHistory(float level)
{
    History history;
    history.fill(level);
    return history;
}

// A visible radar refreshed as the editor refreshes it: every call hands over both histories,
// 50 ms after the one before.
class RadarPaint : public testing::Test {
protected:
    RadarPaint() { radar.setVisible(true); }

    // One refresh with the histories at these write positions.
    void refresh(int sourcePosition, int processedPosition)
    {
        ticks += 50;
        radar.setHistories({source.data(), sourcePosition}, {processed.data(), processedPosition}, 0.0f, ticks);
    }
    // Two refreshes at the same positions: a paint shades the slots by the positions of the call
    // before, so the second picture shows the fade that belongs to these positions.
    void refreshSettled(int sourcePosition, int processedPosition)
    {
        refresh(sourcePosition, processedPosition);
        refresh(sourcePosition, processedPosition);
    }
    cairo_surface_t* image() const { return imageOf(radar); }

    TestRadar radar;
    mivokit::TickCount ticks = kStartTicks;
    History source = flatHistory(-90.0f);
    History processed = flatHistory(-90.0f);
};

} // namespace radartest
