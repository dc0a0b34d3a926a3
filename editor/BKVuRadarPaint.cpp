// The radar's picture: the paint that setHistories runs and the parts it is drawn from.

#include "BKVuRadar.h"

#include "TickCount.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

// A paint at most every 1/30 s: the next one needs more than this since the last, which on the
// millisecond clock means 34 ms or more.
constexpr double kPaintIntervalSeconds = 0.0333;

// The whole picture is moved up a little, to leave room for the bottom row under the circles.
constexpr GLfloat kPictureLiftY = 0.08f;

constexpr int kGridRingCount = BKVuRadar::kRingCount + 1; // the inner circle, then rings 1 to 4
constexpr int kTargetRing = 3;                            // where a level equal to the target ends
constexpr int kSpokeCount = 12;                           // one every 30 degrees
constexpr int kCirclePoints = BKVuRadar::kSlotCount + 1;  // one a degree, closing on the first

struct Rgb {
    GLubyte r, g, b;
};

constexpr Rgb kGridColour{48, 82, 101};
constexpr Rgb kTargetRingColour{75, 115, 130};
constexpr Rgb kPointerColour{75, 115, 130};
constexpr Rgb kBottomRowLineColour{60, 60, 60};

// Line widths in pixels. The ring's black edge is a hairline that only softens the wedge ends.
constexpr GLfloat kGridLineWidth = 1.0f;
constexpr GLfloat kTargetRingWidth = 1.5f;
constexpr GLfloat kPointerWidth = 1.5f;
constexpr GLfloat kRingEdgeWidth = 0.1f;
constexpr GLfloat kBottomRowLineWidth = 1.0f;

// The ring's edges lie this far clockwise of each slot's own degree.
constexpr double kWedgeAngleOffsetDegrees = 0.75;

// The readouts, in window coordinates (-1 to 1 both ways). Fonts: 1 for values, 2 for units and
// the bottom row, 3 for labels.
constexpr int kValueFont = 1;
constexpr int kUnitFont = 2;
constexpr int kLabelFont = 3;
constexpr std::array<GLfloat, BKVuRadar::kReadoutCount> kReadoutRowY{0.62f, 0.24f, -0.14f, -0.52f};
constexpr std::array<const char*, BKVuRadar::kReadoutCount> kLabels{"Int", "LRA", "SMax", "TPMax"};
constexpr GLfloat kLabelX = -0.18f;
// Each unit follows its label; the loudness readouts show the unit text the editor hands over.
constexpr std::array<GLfloat, BKVuRadar::kReadoutCount> kUnitX{-0.074f, -0.02f, 0.012f, 0.05f};
constexpr std::array<const char*, BKVuRadar::kReadoutCount> kFixedUnits{nullptr, "LU", nullptr, "dBTP"};
// Values are right-aligned: the source column ends 0.05 (11 pixels in the editor) before the
// labels. The processed column ends where its widest value, "-100.0" after "TPMax dBTP", keeps at
// least that gap from its unit, still clear of the processed circle (whose edge lies at 0.43).
constexpr std::array<GLfloat, 2> kValueRightX{-0.23f, 0.405f}; // source, processed

// The bottom row: texts on one baseline inside a frame, measured from its left edge.
constexpr GLfloat kBottomRowLeft = -0.45f;
constexpr GLfloat kBottomRowBaseline = -0.91f;
constexpr GLfloat kTimeTextOffset = 0.01f;
constexpr GLfloat kChannelTextOffset = 0.33f; // the channel text is centred here
constexpr GLfloat kFullCircleTextOffset = 0.43f;
constexpr GLfloat kBottomRowTop = -0.77f;
constexpr GLfloat kBottomRowBottom = -0.99f;
// Lines out from the frame towards the circles, with a tick up at their outer ends.
constexpr GLfloat kLeaderY = -0.88f;
constexpr GLfloat kLeaderOuterX = 0.70f;
constexpr GLfloat kLeaderTickHeight = 0.1f;

struct Point {
    GLfloat x, y;
};

// The point `radius` from (centreX, centreY) at `degrees` clockwise from 12 o'clock.
Point pointOnCircle(GLfloat centreX, GLfloat centreY, double degrees, GLfloat radius)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centreX + static_cast<GLfloat>(std::sin(radians) * radius),
            centreY + static_cast<GLfloat>(std::cos(radians) * radius)};
}

void vertex(const Point& p)
{
    glVertex2f(p.x, p.y);
}

void setColour(const Rgb& colour)
{
    glColor3ub(colour.r, colour.g, colour.b);
}

void useAlphaBlending()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A window coordinate (-1 to 1 over `pixels`) moved to the nearest pixel edge, where text starts
// crisply.
GLfloat toPixelEdge(GLfloat coordinate, int pixels)
{
    const double half = pixels / 2.0;
    return static_cast<GLfloat>(std::round((coordinate + 1.0) * half) / half - 1.0);
}

// A window coordinate moved to the centre of the pixel it falls in, where a line one pixel wide
// fills exactly one row or column.
GLfloat toPixelCentre(GLfloat coordinate, int pixels)
{
    const double half = pixels / 2.0;
    return static_cast<GLfloat>((std::floor((coordinate + 1.0) * half) + 0.5) / half - 1.0);
}

} // namespace

void BKVuRadar::paint(mivokit::TickCount ticks)
{
    // The tick difference is unsigned, so the limit keeps working when the clock wraps at 2^32.
    if (!visible_ || painting_ ||
        mivokit::ticksBetween(lastPaintTicks_, ticks) * 0.001 <= kPaintIntervalSeconds) {
        return;
    }
    const mivogl::OffscreenGlContext* context = view_->getContext();
    if (context == nullptr || !useContext()) {
        return;
    }
    lastPaintTicks_ = ticks;
    painted_ = currentPictureInputs();
    painting_ = true;
    struct PaintingFlag {
        bool& painting;
        ~PaintingFlag() { painting = false; }
    } paintingFlag{painting_};

    const int width = context->getWidth();
    const int height = context->getHeight();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Model x spans the window's width; y is stretched by the same pixels per unit so that the
    // circles stay round.
    if (width != height) {
        glScalef(1.0f, static_cast<GLfloat>(width) / static_cast<GLfloat>(height), 1.0f);
    }
    glViewport(0, 0, width, height);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glTranslatef(0.0f, kPictureLiftY, 0.0f);
    glDisable(GL_TEXTURE_2D);
    for (const int side : {kSourceSide, kProcessedSide}) {
        drawHistoryRing(side);
        drawGrid(side);
        drawPointer(side);
    }
    drawReadouts();

    glLoadIdentity();
    glPopMatrix();
    glFlush();
    swapBuffers();
}

void BKVuRadar::drawHistoryRing(int side)
{
    if (!isSide(side)) {
        return;
    }
    const SideState& state = sides_[static_cast<std::size_t>(side)];
    if (state.history == nullptr || !useContext()) {
        return;
    }
    const GLfloat centreX = side == kSourceSide ? kSourceCentreX : kProcessedCentreX;

    // Each wedge is textured from the inner radius (coordinate 0) to its length e: the texture's
    // four bands fall between the grid's rings, so the colour shows how far up the rings a slot
    // reached. The texel colour is multiplied by the slot's fade, drawn opaque.
    glEnable(GL_TEXTURE_2D);
    if (textureSelected_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_BLEND);
    // The strip runs clockwise on screen, so its quads are back faces: culling them would leave
    // the ring empty.
    glDisable(GL_CULL_FACE);
    std::array<Point, kCirclePoints> outerPoints{};
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < kCirclePoints; ++i) {
        const auto slot = static_cast<std::size_t>(i % kSlotCount);
        // The target lies three quarters of the way from the inner circle to the outer one, and
        // each ring is dbPerRing: 0 is three rings below the target, 1 one ring above it.
        float length = (state.history[slot] - target_) / dbPerRing_ * 0.25f + 0.75f;
        if (!(length > 0.0f)) { // also a value that is not a number
            length = 0.0f;
        } else if (length > 1.0f) {
            length = 1.0f;
        }
        const double degrees = i + kWedgeAngleOffsetDegrees;
        const Point inner = pointOnCircle(centreX, kCentreY, degrees, kInnerRadius);
        const Point outer = pointOnCircle(centreX, kCentreY, degrees, kInnerRadius + (kOuterRadius - kInnerRadius) * length);
        outerPoints[static_cast<std::size_t>(i)] = outer;
        const float fade = state.fade[slot];
        glColor4f(fade, fade, fade, fade);
        glTexCoord2f(0.0f, 0.5f);
        vertex(inner);
        glTexCoord2f(length, 0.5f);
        vertex(outer);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);

    useAlphaBlending();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glLineWidth(kRingEdgeWidth);
    glBegin(GL_LINE_STRIP);
    for (const Point& point : outerPoints) {
        vertex(point);
    }
    glEnd();
}

void BKVuRadar::drawGrid(int side)
{
    if (!isSide(side) || !useContext()) {
        return;
    }
    const GLfloat centreX = side == kSourceSide ? kSourceCentreX : kProcessedCentreX;
    useAlphaBlending();

    glLineWidth(kGridLineWidth);
    setColour(kGridColour);
    glBegin(GL_LINES);
    for (int spoke = 0; spoke < kSpokeCount; ++spoke) {
        const double degrees = spoke * 360.0 / kSpokeCount;
        vertex(pointOnCircle(centreX, kCentreY, degrees, kInnerRadius));
        vertex(pointOnCircle(centreX, kCentreY, degrees, kOuterRadius));
    }
    glEnd();

    for (int ring = 0; ring < kGridRingCount; ++ring) {
        const bool target = ring == kTargetRing;
        glLineWidth(target ? kTargetRingWidth : kGridLineWidth);
        setColour(target ? kTargetRingColour : kGridColour);
        const GLfloat radius = kInnerRadius + (kOuterRadius - kInnerRadius) * static_cast<GLfloat>(ring) / kRingCount;
        glBegin(GL_LINE_STRIP);
        for (int degree = 0; degree < kCirclePoints; ++degree) {
            vertex(pointOnCircle(centreX, kCentreY, degree, radius));
        }
        glEnd();
    }
}

void BKVuRadar::drawPointer(int side)
{
    if (!isSide(side) || !useContext()) {
        return;
    }
    const GLfloat centreX = side == kSourceSide ? kSourceCentreX : kProcessedCentreX;
    const double degrees = sides_[static_cast<std::size_t>(side)].writePosition;
    useAlphaBlending();
    glLineWidth(kPointerWidth);
    setColour(kPointerColour);
    glBegin(GL_LINES);
    vertex(pointOnCircle(centreX, kCentreY, degrees, kInnerRadius));
    vertex(pointOnCircle(centreX, kCentreY, degrees, kOuterRadius));
    glEnd();
}

void BKVuRadar::drawReadouts()
{
    if (!useContext()) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (std::size_t row = 0; row < kReadoutCount; ++row) {
        drawText(kLabels[row], kAlignLeft, 0, kLabelX, kReadoutRowY[row], kLabelFont);
        drawText(kFixedUnits[row] != nullptr ? std::string_view(kFixedUnits[row]) : std::string_view(unitText_),
                 kAlignLeft, 0, kUnitX[row], kReadoutRowY[row], kUnitFont);
    }
    for (const int side : {kSourceSide, kProcessedSide}) {
        const SideState& state = sides_[static_cast<std::size_t>(side)];
        if (!state.active || !state.valid) {
            continue;
        }
        for (std::size_t row = 0; row < kReadoutCount; ++row) {
            drawText(state.values[row], kAlignRight, 0, kValueRightX[static_cast<std::size_t>(side)],
                     kReadoutRowY[row], kValueFont);
        }
    }
    if (sides_[kSourceSide].active || sides_[kProcessedSide].active) {
        drawBottomRow();
    }
    glPopMatrix();
}

void BKVuRadar::drawBottomRow()
{
    const mivogl::OffscreenGlContext* context = view_->getContext();
    if (context == nullptr) {
        return;
    }
    const int width = context->getWidth();
    const int height = context->getHeight();

    // Texts start on whole pixels, so that their glyphs are not resampled.
    const GLfloat left = toPixelEdge(kBottomRowLeft, width);
    drawText(timeText_, kAlignLeft, 0, toPixelEdge(left + kTimeTextOffset, width), kBottomRowBaseline, kUnitFont);
    drawText(channelText_, kAlignCentre, 0, toPixelEdge(left + kChannelTextOffset, width), kBottomRowBaseline,
             kUnitFont);
    drawText(fullCircleText_, kAlignLeft, 0, toPixelEdge(left + kFullCircleTextOffset, width), kBottomRowBaseline,
             kUnitFont);

    // Hard one-pixel lines through pixel centres: no smoothing, no blending.
    auto x = [width](GLfloat coordinate) { return toPixelCentre(coordinate, width); };
    auto y = [height](GLfloat coordinate) { return toPixelCentre(coordinate, height); };
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(kBottomRowLineWidth);
    setColour(kBottomRowLineColour);
    for (const GLfloat direction : {-1.0f, 1.0f}) {
        glBegin(GL_LINE_STRIP);
        glVertex2f(x(direction * -kBottomRowLeft), y(kLeaderY));
        glVertex2f(x(direction * kLeaderOuterX), y(kLeaderY));
        glVertex2f(x(direction * kLeaderOuterX), y(kLeaderY + kLeaderTickHeight));
        glEnd();
    }
    glBegin(GL_LINE_LOOP);
    glVertex2f(x(kBottomRowLeft), y(kBottomRowBottom));
    glVertex2f(x(-kBottomRowLeft), y(kBottomRowBottom));
    glVertex2f(x(-kBottomRowLeft), y(kBottomRowTop));
    glVertex2f(x(kBottomRowLeft), y(kBottomRowTop));
    glEnd();
    glPopAttrib();
}
