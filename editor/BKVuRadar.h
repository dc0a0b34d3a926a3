// The loudness radar of the plug-in editor: the loudness history of the source signal and of the
// processed signal as two circles side by side, with the pass results as readouts between them,
// drawn with OpenGL 1.x.
#pragma once

#include "GlyphFont.h"
#include "RadarView.h"
#include "ReferenceCounted.h"
#include "TickCount.h"

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mivokit {
class CFrame;
}

// The radar does no measuring: the editor hands it the two histories with their write positions,
// the pass summaries, the texts it shows and the target level.
//
// It draws into a view of its own (RadarView) with an OpenGL context of its own; the view is put
// into the editor frame at the given place. When OpenGL cannot start, everything works except
// that nothing is drawn: no exception, no message.
//
// Texts are ASCII (a byte of 128 or more draws the Latin-1 character of that code).
//
// GUI thread only (the thread that made the radar): its context is made current there.
class BKVuRadar {
public:
    static constexpr int kSlotCount = 360;        // slots of a history: one per degree
    static constexpr int kSummaryValueCount = 19; // floats of a pass summary
    static constexpr int kFontCount = 8;
    static constexpr int kRingCount = 4;
    // Model coordinates: the window spans -1 to 1 both ways before the paint's aspect scaling.
    static constexpr float kOuterRadius = 0.27f;
    static constexpr float kInnerRadius = kOuterRadius / (kRingCount + 1); // 0.054
    static constexpr float kSourceCentreX = -0.7f;
    static constexpr float kProcessedCentreX = 0.7f;
    static constexpr float kCentreY = -0.04f;

    enum Side : int { kSourceSide = 0, kProcessedSide = 1 };
    enum Readout : int { kIntReadout = 0, kLraReadout, kSMaxReadout, kTpMaxReadout, kReadoutCount };
    enum HorizontalAlign : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

    // Where the radar lives: the host's window that holds the editor (kept, not used: the radar
    // draws inside the frame) and the editor frame, which takes the radar's view (null: the view
    // stays outside any frame, as in tests that read its image directly).
    struct ParentRecord {
        void* parentWindow = nullptr;
        mivokit::CFrame* frame = nullptr;
    };

    // A history as the editor hands it over: 360 loudness values in dB (the caller's array, read
    // while the radar paints; null for none) and its write position, the slot being filled.
    struct HistoryInput {
        const float* values = nullptr;
        std::int32_t writePosition = 0;
    };

    // Makes the view at (x, y) of width x height pixels in the frame, hidden, with its context;
    // builds the eight glyph fonts (sizes scaled by height / 356) and the wedge texture; sets the
    // drawing state; clears the picture, the positions and the fade tables. Texts start as a
    // space, the time as "00:00:00" and every value text as "0.0"; neither side is valid.
    // target: dB (LUFS), the level drawn on the target ring; dbPerRing: dB between rings;
    // referenceLevel, scaleMode: kept and handed back only.
    BKVuRadar(const ParentRecord& parent, mivokit::TickCount ticks, float target, float dbPerRing,
              float referenceLevel, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
              std::int32_t scaleMode);
    // Deletes the fonts and the texture in its own context, then the context, and takes the view
    // out of the frame.
    virtual ~BKVuRadar();
    BKVuRadar(const BKVuRadar&) = delete;
    BKVuRadar& operator=(const BKVuRadar&) = delete;

    // The virtual operations, in the order of the radar's interface.
    virtual void setSourcePosition(std::int32_t position);
    virtual void setDbPerRing(float dbPerRing);
    virtual void setTarget(float target);
    virtual void setReferenceLevel(float level);
    virtual void setStatus(std::int32_t status);
    virtual void setTitle(std::string_view text);
    virtual void setFullCircleText(std::string_view text);
    // Four value texts that are kept but not drawn.
    virtual void setValueText1(std::string_view text);
    virtual void setValueText2(std::string_view text);
    virtual void setValueText3(std::string_view text);
    virtual void setValueText4(std::string_view text);
    virtual void setTimeText(std::string_view text);
    virtual void setUnitText(std::string_view text);
    virtual void setScaleMode(std::int32_t mode);
    // Shows or hides the view; isVisible answers the last flag.
    virtual void setVisible(bool visible);
    // Binds the wedge texture and uploads its four texels.
    virtual void selectTexture();
    // Stores the flag. Off also writes zero summaries into both sides ("0.0" everywhere) and
    // marks both not valid: the processed result belongs to the source's pass.
    virtual void setSourceActive(bool active);
    // Stores the flag. Off also writes a zero summary into the processed side and marks it not
    // valid.
    virtual void setProcessedActive(bool active);
    // Marks the side not valid; its texts stay. Other sides are ignored.
    virtual void clearResult(int side);
    // Both write positions back to slot 0.
    virtual void resetPositions();
    virtual std::int32_t getSourcePosition() const;
    virtual float getDbPerRing() const;
    virtual float getTarget() const;
    virtual float getReferenceLevel() const;
    virtual std::int32_t getScaleMode() const;
    virtual bool isVisible() const;
    // Takes the two histories and their write positions (each position is taken modulo 360),
    // re-places the view, paints and then brings the fade tables up to date for the new positions
    // (so a paint shades the slots by the positions handed over the call before). `unused` is not
    // read. ticks: the frame's millisecond clock (wrapping at 2^32).
    //
    // The paint happens only while the radar is visible, when more than 1/30 s has passed since
    // the last paint and when no paint is under way (a call from inside a paint does not paint
    // again); a skipped paint leaves the shown picture as it was. It also happens only when the
    // picture would differ from the one shown: a history value, a write position, the fade, a
    // readout, a level or a text changed since the last paint, or the radar was shown again. An
    // idle editor's refreshes so cost no drawing. The paint draws, for the source side and then
    // the processed side, the history ring, the grid and the pointer, then the readouts, and shows
    // the picture. The histories are read during the call only.
    virtual void setHistories(const HistoryInput& source, const HistoryInput& processed, float unused,
                              mivokit::TickCount ticks);
    // Status square and segment arc: part of the interface, drawn by nothing in this system.
    virtual void paintStatusSquare();
    // Clears the picture, resets the positions and zeroes both fade tables.
    virtual void clearAll();
    // Clears the picture to black (the shown image changes at the next swapBuffers).
    virtual void clearScreen();
    // The parts of the picture, drawn by the paint in its model coordinates (x from -1 to 1 across
    // the window, y scaled to keep circles round). Unknown sides draw nothing.
    //
    // The ring: one wedge per slot, clockwise from 12 o'clock, whose length is the slot's level
    // against the target (the target reaches ring 3 of 4, each ring dbPerRing apart; 3 rings
    // below it nothing, one ring above it the outer circle), coloured by the wedge texture's bands
    // from the centre outwards and darkened by the slot's fade. A side without a history draws no
    // ring; a value that is not a number draws no wedge.
    virtual void drawHistoryRing(int side);
    // Twelve spokes and the five rings around the side's centre; the target ring stands out.
    virtual void drawGrid(int side);
    // A line at the side's write position (degrees clockwise from 12 o'clock).
    virtual void drawPointer(int side);
    // fade[(p + k) mod 360] = 1 - (360 - k)^3 / 359^3 for each side's write position p and k = 0
    // to 359: the slot just behind the position is brightest (nearly 1), the slot at it darkest
    // (about 0).
    virtual void updateFade();
    virtual void drawSegmentArc();
    // Between the circles, in window coordinates (-1 to 1 both ways): the labels and units; each
    // side's four values while that side is active and valid; while either side is active, the
    // bottom row of time, channel and full-circle texts with its frame lines.
    virtual void drawReadouts();
    virtual void drawStatusSquare();
    // Draws `text` in font 0 to 7 with its baseline at (x, y) in the current model coordinates,
    // starting there (kAlignLeft), centred on x, or ending at x (kAlignRight), by the sum of the
    // glyphs' advances. verticalAlign is always 0 (the baseline). An empty text, an unknown font or
    // a context that cannot be made current draws nothing. Texturing and the blend mode of the
    // caller do not change how glyphs look.
    virtual void drawText(std::string_view text, int horizontalAlign, int verticalAlign, float x, float y, int font);
    // Makes the context current and asks the frame to draw the view again: there is no window
    // of its own to move.
    virtual void reposition();
    // Shows what has been drawn: the view takes the picture as its image.
    virtual void swapBuffers();
    // Makes the view's context, if it has none, and makes it current; false when that fails.
    virtual bool createGlContext();
    // Deletes the fonts and the texture, then the view's context.
    virtual void releaseGlContext();
    // Builds font 0 to 7 at an em height of pixelSize pixels: Arial (the face fontconfig gives),
    // bold for fonts 1 to 3, in the font's colour.
    virtual void createFont(int font, int pixelSize);
    // Builds the eight fonts at their base size x view height / 356, in whole pixels.
    virtual void createAllFonts();
    virtual void deleteFonts();

    // Writes the side's four value texts from a pass summary (dB values, one decimal): Int from
    // value 0, LRA from value 1, SMax from value 15, TPMax the largest of values 2 to 7 with value
    // 2 first raised to -1000 when lower. Marks the side valid. Other sides are ignored.
    void setSummary(int side, std::span<const float, kSummaryValueCount> summary);
    // Three pass texts, kept but not drawn.
    void setPassTexts(std::string_view first, std::string_view second, std::string_view third);
    // The channel text: "Mono" for 1, "Stereo" for 2, "5.1" for 6, a single space otherwise.
    void setChannelCount(std::int32_t channels);

    // How many radars exist in the process.
    static int getLiveRadarCount() noexcept { return liveRadars_.load(); }
    // The pixel size of font 0 to 7 for a view `height` pixels high (at least 1).
    static int fontPixelSize(int font, std::int32_t height) noexcept;

    const std::string& getValueText(int side, Readout readout) const;
    const std::string& getUnitText() const noexcept { return unitText_; }
    const std::string& getTimeText() const noexcept { return timeText_; }
    const std::string& getFullCircleText() const noexcept { return fullCircleText_; }
    const std::string& getChannelText() const noexcept { return channelText_; }
    bool isActive(int side) const noexcept;
    bool isValid(int side) const noexcept;
    std::int32_t getWritePosition(int side) const noexcept;
    // The side's fade table, 360 brightness values.
    const std::array<float, kSlotCount>& getFade(int side) const noexcept;
    const GlyphFont& getFont(int font) const noexcept { return fonts_[static_cast<std::size_t>(font)]; }
    RadarView* getView() const noexcept { return view_.get(); }

private:
    // One side's readouts and state.
    struct SideState {
        bool active = false;
        bool valid = false;
        std::int32_t writePosition = 0;
        const float* history = nullptr;       // the caller's 360 values, or null
        std::array<float, kSlotCount> fade{}; // brightness of each slot by its age
        std::array<std::string, kReadoutCount> values;
    };

    // What a picture is drawn from, as the last paint found it: a refresh that finds the same
    // paints nothing.
    struct PictureInputs {
        struct Side {
            bool hasHistory = false;
            std::array<float, kSlotCount> history{}; // a copy; compared bit for bit (a NaN equals itself)
            std::int32_t writePosition = 0;
            std::array<float, kSlotCount> fade{};
            bool active = false;
            bool valid = false;
            std::array<std::string, kReadoutCount> values;
            bool operator==(const Side& other) const;
        };
        std::array<Side, 2> sides;
        float target = 0.0f;
        float dbPerRing = 0.0f;
        std::string unitText, timeText, fullCircleText, channelText;
        bool operator==(const PictureInputs& other) const = default;
    };

    static bool isSide(int side) noexcept { return side == kSourceSide || side == kProcessedSide; }
    PictureInputs currentPictureInputs() const;
    // Whether a paint now would show something other than the picture shown.
    bool pictureChanged() const;
    // Makes the radar's context current; false without one.
    bool useContext();
    void setUpDrawingState();
    // The paint of setHistories (see there).
    void paint(mivokit::TickCount ticks);
    void drawBottomRow();
    void writeZeroSummary(int side);

    static inline std::atomic<int> liveRadars_{0};

    mivokit::SharedPointer<RadarView> view_; // also held by the frame while it is in one

    float target_;         // dB
    float dbPerRing_;      // dB between two rings
    float referenceLevel_; // dB, kept only
    std::int32_t scaleMode_;
    std::int32_t status_ = 0;

    std::array<SideState, 2> sides_;

    std::string unitText_ = " ";
    std::string timeText_ = "00:00:00";
    std::string fullCircleText_ = " ";
    std::string channelText_ = " ";
    std::string title_ = " ";
    std::array<std::string, 4> extraValueTexts_;
    std::array<std::string, 3> passTexts_;

    bool visible_ = false;
    mivokit::TickCount lastPaintTicks_; // the frame's clock at the last paint
    bool painting_ = false;             // a paint is under way
    // What the shown picture was drawn from; none before the first paint and after the radar was
    // hidden (shown again, it paints at the next refresh).
    std::optional<PictureInputs> painted_;

    std::array<GlyphFont, kFontCount> fonts_;
    GLuint texture_ = 0;        // the 4 x 1 wedge texture, 0 when none
    bool textureSelected_ = false;
};
