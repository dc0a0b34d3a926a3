// Drawing of the kit's views onto a Cairo surface.
#pragma once

#include "CColor.h"
#include "CFontDesc.h"
#include "CPoint.h"
#include "CRect.h"
#include "CairoHandles.h"
#include "ReferenceCounted.h"

#include <memory>
#include <string_view>
#include <vector>

namespace mivokit {

class CBitmap;
class TextLayout;

enum class DrawStyle { Stroked, Filled, FilledAndStroked };
enum class TextAlign { Left, Centre, Right };

// Draws rectangles, lines, bitmaps and text in kit pixels onto a Cairo surface: an offscreen
// ARGB32 image or a window's surface. Colours blend over what is already there by their alpha.
//
// Coordinates name pixel edges: a filled rectangle (10, 10, 20, 20) covers pixels 10 to 19 in each
// direction. A stroked rectangle draws its frame inside the rectangle, `line width` pixels wide. A
// line runs between the centres of the pixels its end points name, both end pixels included, so a
// line of odd width covers whole pixels.
//
// Clip rectangles and offsets are pushed and popped in strict nesting; the clip always shrinks to
// the part shared with the clip around it. Colours, line width, font and global alpha are not part
// of that state: they stay as set.
// GUI thread only.
class CDrawContext {
public:
    // `surface` stays the caller's (the context takes a Cairo reference of its own). scaleFactor:
    // device pixels per kit pixel (zoom or high-density output); values that are not finite and
    // above 0 count as 1.
    explicit CDrawContext(cairo_surface_t* surface, double scaleFactor = 1.0);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    double getScaleFactor() const noexcept { return scaleFactor_; }

    void setFrameColor(const CColor& color) noexcept { frameColor_ = color; }
    const CColor& getFrameColor() const noexcept { return frameColor_; }
    void setFillColor(const CColor& color) noexcept { fillColor_ = color; }
    const CColor& getFillColor() const noexcept { return fillColor_; }
    void setFontColor(const CColor& color) noexcept { fontColor_ = color; }
    const CColor& getFontColor() const noexcept { return fontColor_; }

    // Line width in kit pixels for lines and rectangle frames (1 at construction). A width that
    // is negative or not a number is ignored.
    void setLineWidth(CCoord width) noexcept;
    CCoord getLineWidth() const noexcept { return lineWidth_; }

    // The context holds a reference to the font; null selects the kit's default font.
    void setFont(CFontDesc* font);
    CFontDesc* getFont() const noexcept { return font_.get(); }

    // Multiplies the alpha of everything drawn, 0 to 1 (1 at construction); clamped, and a NaN
    // draws nothing.
    void setGlobalAlpha(float alpha) noexcept;
    float getGlobalAlpha() const noexcept { return globalAlpha_; }

    // Framed in the frame colour, filled in the fill colour, or both (the frame over the fill).
    void drawRect(const CRect& rect, DrawStyle style = DrawStyle::Stroked);
    // A line in the frame colour, line width pixels wide.
    void drawLine(const CPoint& from, const CPoint& to);

    // Draws the part of the bitmap that starts at `sourceOffset` (in the bitmap's kit pixels) into
    // `destination`, unscaled and clipped to it; alpha 1 is opaque, clamped to 0..1, a NaN draws
    // nothing. Uses the representation that suits the context's scale factor. A bitmap without an
    // image, or a non-finite offset or destination corner, draws nothing.
    void drawBitmap(const CBitmap& bitmap, const CRect& destination, const CPoint& sourceOffset = {}, float alpha = 1.0f);

    // Draws one line of UTF-8 text in the current font and font colour, vertically centred in
    // `rect`, placed at its left edge, centred, or at its right edge, and clipped to `rect`.
    // Bytes that are not valid UTF-8 draw as U+FFFD; nothing is thrown for them. Without
    // antialiasing every pixel is either the font colour or untouched.
    void drawString(std::string_view utf8Text, const CRect& rect, TextAlign align = TextAlign::Centre,
                    bool antialias = true);

    // The advance width of the text in the current font, in kit pixels (0 for an undrawable size).
    CCoord getStringWidth(std::string_view utf8Text);
    // The height of one line (ascent plus descent) in the current font, in kit pixels (0 for an
    // undrawable size): the pitch at which lines of it stand clear of each other.
    CCoord getLineHeight();

    void pushClip(const CRect& rect);
    void popClip();
    // Moves the origin: after pushOffset((5, 5)), drawing at (0, 0) lands at (5, 5). A non-finite
    // offset moves nothing (but must still be popped).
    void pushOffset(const CPoint& offset);
    void popOffset();

    // The current clip in current coordinates (the whole surface when nothing is pushed).
    CRect getClipRect() const;

    // The Cairo context, for drawing the kit does not offer. Leave its state as found.
    cairo_t* getCairo() const noexcept { return cairo_.get(); }

private:
    enum class StateKind { Clip, Offset };

    void setSourceColor(const CColor& color);
    void popState(StateKind kind);

    CairoContextPtr cairo_;
    std::unique_ptr<TextLayout> text_;
    std::vector<StateKind> states_;
    double scaleFactor_ = 1.0;
    CColor frameColor_ = kBlackCColor;
    CColor fillColor_ = kWhiteCColor;
    CColor fontColor_ = kBlackCColor;
    CCoord lineWidth_ = 1;
    SharedPointer<CFontDesc> font_;
    float globalAlpha_ = 1.0f;
};

} // namespace mivokit
