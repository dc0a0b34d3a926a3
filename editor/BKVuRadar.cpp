/*
 * Draws a loudness radar into a RadarView's own OpenGL context with fixed-function calls. Each of
 * two sides, source and processed, keeps a pointer to a ring of kSlotCount history values, its
 * write position, a per-slot fade brightness, readout strings and active and valid flags.
 * setHistories is the per-update entry: it takes the new history pointers and positions, repaints
 * only when the view is visible and a snapshot of the picture inputs differs from painted_, and
 * then recomputes the fade. The constructor creates the context first, then the fonts and the
 * texture state, and the GL steps first check that the context can be made current, skipping
 * silently otherwise.
 */
#include "BKVuRadar.h"

#include "CFontDesc.h"
#include "CFrame.h"
#include "FontFace.h"
#include "GlyphRasterizer.h"
#include "RadarText.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// fontPixelSize scales baseSize linearly with the view height; bold picks the kit's bold face, and
// colour is baked into the built glyphs.
struct FontStyle {
    int baseSize; // em height in pixels for a view 356 pixels high
    bool bold;
    mivokit::CColor colour;
};

constexpr mivokit::CColor kLightText(222, 232, 242);
constexpr mivokit::CColor kGreyText(128, 128, 128);

// The readouts use fonts 1 (values), 2 (units and the bottom row) and 3 (labels).
constexpr std::array<FontStyle, BKVuRadar::kFontCount> kFontStyles{{
    {36, false, kLightText},
    {36, true, kLightText},
    {24, true, kGreyText},
    {36, true, kGreyText},
    {72, false, kLightText},
    {72, false, kLightText},
    {48, false, kGreyText},
    {72, false, kGreyText},
}};

// The view height at which fonts have their base size.
constexpr std::int32_t kFontReferenceHeight = 356;

// The wedge texture: four RGB texels that colour a wedge from the inner radius outwards; a level
// above the target reaches the yellow one.
constexpr std::array<GLubyte, 12> kWedgeTexels{32, 168, 168, 0, 182, 96, 74, 237, 90, 249, 198, 0};

// C++ % keeps the sign of the left operand, so a negative result is moved up by one turn: with 360
// slots, -1 gives 359 and 725 gives 5.
std::int32_t wrapPosition(std::int32_t position) noexcept
{
    const std::int32_t wrapped = position % BKVuRadar::kSlotCount;
    return wrapped < 0 ? wrapped + BKVuRadar::kSlotCount : wrapped;
}

// The brightness of a slot k slots after the write position (so the slot at k = 359 lies just
// behind it): 1 - (360 - k)^3 / 359^3, a curve that keeps recent slots bright and darkens the
// oldest quickly, reaching about 0 at the write position itself.
std::array<float, BKVuRadar::kSlotCount> makeAgeBrightness()
{
    // age runs from kSlotCount at k = 0 down to 1; with 360 slots, k = 0 gives 1 - (360/359)^3,
    // about -0.008, k = 180 about 0.874, and k = 359 nearly 1.
    std::array<float, BKVuRadar::kSlotCount> brightness{};
    const double last = BKVuRadar::kSlotCount - 1;
    for (int k = 0; k < BKVuRadar::kSlotCount; ++k) {
        const double age = BKVuRadar::kSlotCount - k;
        brightness[static_cast<std::size_t>(k)] = static_cast<float>(1.0 - (age * age * age) / (last * last * last));
    }
    return brightness;
}

} // namespace

// The view is adopted into a shared pointer at the given rectangle and kept hidden until
// setVisible(true); a null parent frame leaves it unattached.
BKVuRadar::BKVuRadar(const ParentRecord& parent, mivokit::TickCount ticks, float target, float dbPerRing,
                     float referenceLevel, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::int32_t scaleMode)
    : view_(mivokit::SharedPointer<RadarView>::adopt(new RadarView(mivokit::CRect(x, y, x + width, y + height)))),
      target_(target),
      dbPerRing_(dbPerRing),
      referenceLevel_(referenceLevel),
      scaleMode_(scaleMode),
      lastPaintTicks_(ticks)
{
    view_->setVisible(false);
    if (parent.frame != nullptr) {
        // The frame takes a reference of its own; ours keeps the view (and its context) until the
        // radar goes.
        view_->remember();
        // A rejected addView hands back the reference taken for the frame, so only the radar's own
        // remains.
        if (!parent.frame->addView(view_.get())) {
            view_->forget();
        }
    }
    // Readouts start as 0.0 and the pass texts as a single space, the placeholder setChannelCount
    // also uses for unknown counts.
    for (SideState& side : sides_) {
        side.values.fill("0.0");
    }
    extraValueTexts_.fill("0.0");
    passTexts_.fill(" ");

    // Order matters: the fonts, drawing state and clear all need the context created here, and
    // createAllFonts sizes the fonts from the view's height at this moment; liveRadars_ is
    // decremented again in the destructor.
    createGlContext();
    createAllFonts();
    ++liveRadars_;
    setUpDrawingState();
    clearScreen();
    resetPositions();
}

BKVuRadar::~BKVuRadar()
{
    // releaseGlContext frees the fonts and texture while the context still exists, then destroys
    // it; the view leaves its parent container last, and only if it still has one.
    --liveRadars_;
    releaseGlContext();
    if (mivokit::CViewContainer* container = view_->getParentView()) {
        container->removeView(view_.get(), true);
    }
}

bool BKVuRadar::useContext()
{
    // False when the view has no context that can be made current; drawText, clearScreen,
    // selectTexture, createFont and setUpDrawingState all return early on false.
    return view_->makeContextCurrent();
}

void BKVuRadar::setUpDrawingState()
{
    if (!useContext()) {
        return;
    }
    // Everything is drawn flat, in window order, so there is no depth test. Back faces are not
    // culled: the ring's quad strip runs clockwise on screen, so culling would remove every wedge.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    // The texture name exists only from here on; selectTexture uploads kWedgeTexels into it and
    // does nothing while texture_ is 0.
    glGenTextures(1, &texture_);
    selectTexture();
    glEnable(GL_TEXTURE_2D);
}

void BKVuRadar::setSourcePosition(std::int32_t position)
{
    // Wrapped like every stored position, so kSlotCount itself becomes 0.
    sides_[kSourceSide].writePosition = wrapPosition(position);
}

// These setters only store the value. Target, dbPerRing and the unit, time, full-circle and
// channel texts are part of the picture snapshot. Reference level, status, title, scale mode, the
// value texts and the pass texts are not, so changing only them does not by itself make
// setHistories repaint.
void BKVuRadar::setDbPerRing(float dbPerRing)
{
    dbPerRing_ = dbPerRing;
}

void BKVuRadar::setTarget(float target)
{
    target_ = target;
}

void BKVuRadar::setReferenceLevel(float level)
{
    referenceLevel_ = level;
}

void BKVuRadar::setStatus(std::int32_t status)
{
    status_ = status;
}

void BKVuRadar::setTitle(std::string_view text)
{
    title_ = text;
}

void BKVuRadar::setFullCircleText(std::string_view text)
{
    fullCircleText_ = text;
}

void BKVuRadar::setValueText1(std::string_view text)
{
    extraValueTexts_[0] = text;
}

void BKVuRadar::setValueText2(std::string_view text)
{
    extraValueTexts_[1] = text;
}

void BKVuRadar::setValueText3(std::string_view text)
{
    extraValueTexts_[2] = text;
}

void BKVuRadar::setValueText4(std::string_view text)
{
    extraValueTexts_[3] = text;
}

void BKVuRadar::setTimeText(std::string_view text)
{
    timeText_ = text;
}

void BKVuRadar::setUnitText(std::string_view text)
{
    unitText_ = text;
}

void BKVuRadar::setScaleMode(std::int32_t mode)
{
    scaleMode_ = mode;
}

void BKVuRadar::setVisible(bool visible)
{
    // Hiding drops the snapshot of the last paint, so the first setHistories after showing again
    // repaints even when nothing else changed.
    if (!visible) {
        painted_.reset();
    }
    visible_ = visible;
    view_->setVisible(visible);
}

void BKVuRadar::selectTexture()
{
    // Binds and uploads the strip again on every call that gets past this check.
    if (texture_ == 0 || !useContext()) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A full wedge reaches the coordinate 1.0 at its outer edge; repeating would wrap that back to
    // the first, innermost colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Pixel-store state is saved and restored around the upload, so other pixel transfers keep
    // their own unpack settings. The image is the 4 x 1 RGB strip of kWedgeTexels, sampled
    // nearest, so the four colours stay hard bands.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, kWedgeTexels.data());
    glPopClientAttrib();
    textureSelected_ = true;
}

void BKVuRadar::setSourceActive(bool active)
{
    sides_[kSourceSide].active = active;
    // Deactivating the source zeroes and invalidates the readouts of both sides, while
    // deactivating the processed side affects only its own; activating changes nothing else.
    if (!active) {
        writeZeroSummary(kSourceSide);
        writeZeroSummary(kProcessedSide);
    }
}

void BKVuRadar::setProcessedActive(bool active)
{
    sides_[kProcessedSide].active = active;
    if (!active) {
        writeZeroSummary(kProcessedSide);
    }
}

void BKVuRadar::clearResult(int side)
{
    // The side is only marked invalid; its readout texts stay as they are, and an out-of-range
    // side is ignored.
    if (isSide(side)) {
        sides_[static_cast<std::size_t>(side)].valid = false;
    }
}

void BKVuRadar::resetPositions()
{
    for (SideState& side : sides_) {
        side.writePosition = 0;
    }
}

std::int32_t BKVuRadar::getSourcePosition() const
{
    return sides_[kSourceSide].writePosition;
}

float BKVuRadar::getDbPerRing() const
{
    return dbPerRing_;
}

float BKVuRadar::getTarget() const
{
    return target_;
}

float BKVuRadar::getReferenceLevel() const
{
    return referenceLevel_;
}

std::int32_t BKVuRadar::getScaleMode() const
{
    return scaleMode_;
}

bool BKVuRadar::isVisible() const
{
    return visible_;
}

void BKVuRadar::setHistories(const HistoryInput& source, const HistoryInput& processed, float /*unused*/,
                             mivokit::TickCount ticks)
{
    // Each side keeps the input's values pointer, not a copy. currentPictureInputs reads
    // kSlotCount floats through it, so the buffer must stay valid while the radar may repaint. The
    // fade is recomputed after painting, so the snapshot compares the fade from the previous call,
    // and it is recomputed even while hidden.
    const std::array<const HistoryInput*, 2> inputs{&source, &processed};
    for (std::size_t i = 0; i < sides_.size(); ++i) {
        sides_[i].history = inputs[i]->values;
        sides_[i].writePosition = wrapPosition(inputs[i]->writePosition);
    }
    if (visible_ && pictureChanged()) {
        reposition();
        paint(ticks);
    }
    updateFade();
}

// Bitwise float comparison also counts 0.0 against -0.0 as a change; the strings compare by value.
bool BKVuRadar::PictureInputs::Side::operator==(const Side& other) const
{
    // Bit for bit: a history slot that is not a number stays the same slot.
    return hasHistory == other.hasHistory &&
           std::memcmp(history.data(), other.history.data(), sizeof history) == 0 &&
           writePosition == other.writePosition && std::memcmp(fade.data(), other.fade.data(), sizeof fade) == 0 &&
           active == other.active && valid == other.valid && values == other.values;
}

BKVuRadar::PictureInputs BKVuRadar::currentPictureInputs() const
{
    // Copies everything the comparison watches, up to kSlotCount history values per side, so each
    // visible setHistories copies both rings.
    PictureInputs inputs;
    for (std::size_t i = 0; i < sides_.size(); ++i) {
        const SideState& side = sides_[i];
        PictureInputs::Side& copy = inputs.sides[i];
        copy.hasHistory = side.history != nullptr;
        if (side.history != nullptr) {
            std::copy_n(side.history, kSlotCount, copy.history.begin());
        }
        copy.writePosition = side.writePosition;
        copy.fade = side.fade;
        copy.active = side.active;
        copy.valid = side.valid;
        copy.values = side.values;
    }
    inputs.target = target_;
    inputs.dbPerRing = dbPerRing_;
    inputs.unitText = unitText_;
    inputs.timeText = timeText_;
    inputs.fullCircleText = fullCircleText_;
    inputs.channelText = channelText_;
    return inputs;
}

bool BKVuRadar::pictureChanged() const
{
    // True before the first paint and after hiding, because painted_ is empty then.
    return !painted_ || !(*painted_ == currentPictureInputs());
}

void BKVuRadar::paintStatusSquare() {}

void BKVuRadar::clearAll()
{
    clearScreen();
    resetPositions();
    for (SideState& side : sides_) {
        // The fade stays all zero until the next setHistories recomputes it.
        side.fade.fill(0.0f);
    }
}

void BKVuRadar::clearScreen()
{
    if (!useContext()) {
        return;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void BKVuRadar::updateFade()
{
    // Built once on first use and shared by all radars. Example with 360 slots and write position
    // 10: split is 350, so table entries 0 to 349 go to slots 10 to 359 and entries 350 to 359 to
    // slots 0 to 9. Slot 10 thus gets the darkest value and slot 9 the brightest.
    static const std::array<float, kSlotCount> ageBrightness = makeAgeBrightness();
    for (SideState& side : sides_) {
        // ageBrightness[k] belongs to slot (p + k) mod 360: a rotation by the write position.
        const auto split = static_cast<std::ptrdiff_t>(kSlotCount - side.writePosition);
        std::copy(ageBrightness.begin(), ageBrightness.begin() + split, side.fade.begin() + side.writePosition);
        std::copy(ageBrightness.begin() + split, ageBrightness.end(), side.fade.begin());
    }
}

void BKVuRadar::drawSegmentArc() {}

void BKVuRadar::drawStatusSquare() {}

void BKVuRadar::drawText(std::string_view text, int horizontalAlign, int /*verticalAlign*/, float x, float y, int font)
{
    // verticalAlign is ignored, and empty text, an unknown or unbuilt font, or no context draws
    // nothing.
    if (text.empty() || font < 0 || font >= kFontCount) {
        return;
    }
    const GlyphFont& glyphs = fonts_[static_cast<std::size_t>(font)];
    if (!glyphs.isBuilt() || !useContext()) {
        return;
    }
    // Glyph images are drawn as they are, blended by their alpha, whatever the paint left on.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glRasterPos2f(x, y);
    // For right alignment the raster position moves left by the whole text width, for centring by
    // half of it: text 80 wide centred at x = 200 starts at 160.
    const float width = static_cast<float>(glyphs.getTextWidth(text));
    if (horizontalAlign == kAlignCentre) {
        moveRasterPosition(-width / 2.0f, 0.0f);
    } else if (horizontalAlign == kAlignRight) {
        moveRasterPosition(-width, 0.0f);
    }
    glyphs.draw(text);
    glPopAttrib();
}

void BKVuRadar::reposition()
{
    // The result is not checked; the view is invalidated either way so the kit redraws it.
    useContext();
    view_->invalid();
}

void BKVuRadar::swapBuffers()
{
    view_->showRenderedImage();
}

bool BKVuRadar::createGlContext()
{
    return view_->createContext();
}

void BKVuRadar::releaseGlContext()
{
    deleteFonts();
    // The texture is deleted only when its context can be made current. Either way the name is
    // cleared, so selectTexture sees no texture, and the context goes last.
    if (texture_ != 0 && useContext()) {
        glDeleteTextures(1, &texture_);
    }
    texture_ = 0;
    textureSelected_ = false;
    view_->destroyContext();
}

void BKVuRadar::createFont(int font, int pixelSize)
{
    // An out-of-range font or a missing context leaves that font unbuilt, so drawText skips it.
    if (font < 0 || font >= kFontCount || !useContext()) {
        return;
    }
    const FontStyle& style = kFontStyles[static_cast<std::size_t>(font)];
    // A medium weight (500) has no face of its own in Arial: it is drawn regular.
    const mivokit::CFontDesc description("Arial", pixelSize, style.bold ? mivokit::kBoldFace : mivokit::kNormalFace);
    // The kit resolves the described face to a font file, the rasterizer renders it at pixelSize,
    // and build bakes the style's colour into the glyphs.
    const GlyphRasterizer rasterizer(mivokit::resolveFontFace(description).filePath, pixelSize);
    fonts_[static_cast<std::size_t>(font)].build(rasterizer, style.colour);
}

void BKVuRadar::createAllFonts()
{
    // Fonts are built here only from the constructor, so they keep the size for the view's height
    // at construction.
    const auto height = static_cast<std::int32_t>(view_->getHeight());
    for (int font = 0; font < kFontCount; ++font) {
        createFont(font, fontPixelSize(font, height));
    }
}

void BKVuRadar::deleteFonts()
{
    // With the context current, the glyphs' GL objects are freed; without it they are only
    // dropped, since GL calls would have no context to go to.
    const bool current = useContext();
    for (GlyphFont& font : fonts_) {
        if (current) {
            font.release();
        } else {
            font.abandon();
        }
    }
}

int BKVuRadar::fontPixelSize(int font, std::int32_t height) noexcept
{
    if (font < 0 || font >= kFontCount) {
        return 1;
    }
    // Whole pixels, as the font height is an integer.
    const std::int64_t size =
        static_cast<std::int64_t>(kFontStyles[static_cast<std::size_t>(font)].baseSize) * height / kFontReferenceHeight;
    return static_cast<int>(std::clamp<std::int64_t>(size, 1, 1 << 16));
}

void BKVuRadar::setSummary(int side, std::span<const float, kSummaryValueCount> summary)
{
    if (!isSide(side)) {
        return;
    }
    // The largest true peak over entries 2 to 7, floored at -1000, so entries that are all -inf
    // show -1000. Index 0 is integrated loudness, 1 loudness range, and 15 maximum short-term
    // loudness.
    float truePeak = std::max(summary[2], -1000.0f);
    for (std::size_t channel = 3; channel <= 7; ++channel) {
        if (summary[channel] > truePeak) {
            truePeak = summary[channel];
        }
    }
    SideState& state = sides_[static_cast<std::size_t>(side)];
    state.values[kIntReadout] = formatOneDecimal(summary[0]);
    state.values[kLraReadout] = formatOneDecimal(summary[1]);
    state.values[kSMaxReadout] = formatOneDecimal(summary[15]);
    state.values[kTpMaxReadout] = formatOneDecimal(truePeak);
    // Any accepted summary, zeros included, marks the side valid; writeZeroSummary clears that
    // flag again straight after.
    state.valid = true;
}

void BKVuRadar::writeZeroSummary(int side)
{
    // Value-initialised, so every entry is 0.0, the true peak included.
    const std::array<float, kSummaryValueCount> zeros{};
    setSummary(side, zeros);
    sides_[static_cast<std::size_t>(side)].valid = false;
}

void BKVuRadar::setPassTexts(std::string_view first, std::string_view second, std::string_view third)
{
    passTexts_ = {std::string(first), std::string(second), std::string(third)};
}

void BKVuRadar::setChannelCount(std::int32_t channels)
{
    // Only 1, 2 and 6 channels have names; any other count shows a single space.
    switch (channels) {
    case 1:
        channelText_ = "Mono";
        break;
    case 2:
        channelText_ = "Stereo";
        break;
    case 6:
        channelText_ = "5.1";
        break;
    default:
        channelText_ = " ";
        break;
    }
}

const std::string& BKVuRadar::getValueText(int side, Readout readout) const
{
    // An out-of-range side or readout gets a static empty string. A real readout's reference stays
    // meaningful only until that side's values are written again.
    static const std::string none;
    if (!isSide(side) || readout < kIntReadout || readout >= kReadoutCount) {
        return none;
    }
    return sides_[static_cast<std::size_t>(side)].values[static_cast<std::size_t>(readout)];
}

bool BKVuRadar::isActive(int side) const noexcept
{
    return isSide(side) && sides_[static_cast<std::size_t>(side)].active;
}

bool BKVuRadar::isValid(int side) const noexcept
{
    return isSide(side) && sides_[static_cast<std::size_t>(side)].valid;
}

std::int32_t BKVuRadar::getWritePosition(int side) const noexcept
{
    // Unknown sides read as position 0, and in getFade as side 0's fade.
    return isSide(side) ? sides_[static_cast<std::size_t>(side)].writePosition : 0;
}

const std::array<float, BKVuRadar::kSlotCount>& BKVuRadar::getFade(int side) const noexcept
{
    return sides_[isSide(side) ? static_cast<std::size_t>(side) : 0].fade;
}
