#include "CDrawContext.h"

#include "CBitmap.h"
#include "TextLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace mivokit {

namespace {

void addRectangle(cairo_t* cairo, const CRect& rect)
{
    cairo_rectangle(cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
}

// Rounds a point to the nearest device pixel, so that text is laid on the pixel grid whatever the
// scale and offset.
CPoint snapToDevicePixel(cairo_t* cairo, CPoint point)
{
    cairo_user_to_device(cairo, &point.x, &point.y);
    point.x = std::round(point.x);
    point.y = std::round(point.y);
    cairo_device_to_user(cairo, &point.x, &point.y);
    return point;
}

// Cairo puts a context into a lasting error state when a transformation gets a non-finite value;
// such offsets are refused before they reach it.
bool isFinite(const CPoint& point) noexcept
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

CDrawContext::CDrawContext(cairo_surface_t* surface, double scaleFactor)
    : cairo_(cairo_create(surface)),
      text_(std::make_unique<TextLayout>()),
      scaleFactor_(std::isfinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1.0),
      font_(CFontDesc::getDefault())
{
    cairo_scale(cairo_.get(), scaleFactor_, scaleFactor_);
}

CDrawContext::~CDrawContext() = default;

void CDrawContext::setLineWidth(CCoord width) noexcept
{
    if (width >= 0) { // false for NaN as well
        lineWidth_ = width;
    }
}

void CDrawContext::setFont(CFontDesc* font)
{
    font_ = SharedPointer<CFontDesc>(font != nullptr ? font : CFontDesc::getDefault());
}

void CDrawContext::setGlobalAlpha(float alpha) noexcept
{
    globalAlpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

void CDrawContext::setSourceColor(const CColor& color)
{
    cairo_set_source_rgba(cairo_.get(), color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0 * globalAlpha_);
}

void CDrawContext::drawRect(const CRect& rect, DrawStyle style)
{
    cairo_t* cairo = cairo_.get();
    const CRect outer = CRect(rect).normalise();
    if (style != DrawStyle::Stroked) {
        addRectangle(cairo, outer);
        setSourceColor(fillColor_);
        cairo_fill(cairo);
    }
    if (style != DrawStyle::Filled) {
        // The frame is the ring between the rectangle and its inset copy, so it stays inside the
        // rectangle and covers whole pixels for whole widths.
        cairo_save(cairo);
        cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
        addRectangle(cairo, outer);
        const CRect inner = CRect(outer).inset(lineWidth_, lineWidth_);
        if (!inner.isEmpty()) {
            addRectangle(cairo, inner);
        }
        setSourceColor(frameColor_);
        cairo_fill(cairo);
        cairo_restore(cairo);
    }
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    cairo_t* cairo = cairo_.get();
    // An odd width is centred on the pixel centres; an even one on the pixels' top-left edges.
    const CCoord centre = std::fmod(std::round(lineWidth_), 2.0) == 1.0 ? 0.5 : 0.0;
    cairo_save(cairo);
    cairo_set_line_width(cairo, lineWidth_);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_SQUARE); // reaches half a width past each end
    cairo_move_to(cairo, from.x + centre, from.y + centre);
    cairo_line_to(cairo, to.x + centre, to.y + centre);
    setSourceColor(frameColor_);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& destination, const CPoint& sourceOffset, float alpha)
{
    const CRect target = CRect(destination).normalise();
    if (!bitmap.isLoaded() || std::isnan(alpha) || target.isEmpty() || !isFinite(sourceOffset) ||
        !isFinite(target.getTopLeft())) {
        return;
    }
    const double opacity = std::clamp(alpha, 0.0f, 1.0f) * globalAlpha_;
    const CBitmap::Representation representation = bitmap.bestRepresentationFor(scaleFactor_);

    cairo_t* cairo = cairo_.get();
    cairo_save(cairo);
    addRectangle(cairo, target);
    cairo_clip(cairo);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(representation.image);
    // Maps user space to image pixels: the destination's top-left shows the source offset.
    cairo_matrix_t toImage;
    cairo_matrix_init_scale(&toImage, representation.scaleFactor, representation.scaleFactor);
    cairo_matrix_translate(&toImage, sourceOffset.x - target.left, sourceOffset.y - target.top);
    cairo_pattern_set_matrix(pattern, &toImage);
    // One image pixel per device pixel is copied exactly; other ratios are interpolated.
    cairo_pattern_set_filter(pattern, representation.scaleFactor == scaleFactor_ ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_set_source(cairo, pattern);
    cairo_paint_with_alpha(cairo, opacity);
    cairo_pattern_destroy(pattern);
    cairo_restore(cairo);
}

void CDrawContext::drawString(std::string_view utf8Text, const CRect& rect, TextAlign align, bool antialias)
{
    cairo_t* cairo = cairo_.get();
    const CRect box = CRect(rect).normalise();
    if (box.isEmpty() || !text_->layOut(cairo, *font_, utf8Text, antialias)) {
        return;
    }
    const CPoint size = text_->getLogicalSize();
    CPoint origin(box.left, box.top + (box.getHeight() - size.y) / 2);
    if (align == TextAlign::Centre) {
        origin.x += (box.getWidth() - size.x) / 2;
    } else if (align == TextAlign::Right) {
        origin.x = box.right - size.x;
    }
    origin = snapToDevicePixel(cairo, origin);

    cairo_save(cairo);
    addRectangle(cairo, box);
    cairo_clip(cairo);
    setSourceColor(fontColor_);
    cairo_move_to(cairo, origin.x, origin.y);
    text_->show(cairo);
    cairo_restore(cairo);
}

CCoord CDrawContext::getStringWidth(std::string_view utf8Text)
{
    if (!text_->layOut(cairo_.get(), *font_, utf8Text, true)) {
        return 0;
    }
    return text_->getLogicalSize().x;
}

CCoord CDrawContext::getLineHeight()
{
    // Any glyph gives the font's line box; a capital with a descender shows it most plainly.
    if (!text_->layOut(cairo_.get(), *font_, "Xg", true)) {
        return 0;
    }
    return text_->getLogicalSize().y;
}

void CDrawContext::pushClip(const CRect& rect)
{
    cairo_t* cairo = cairo_.get();
    cairo_save(cairo);
    addRectangle(cairo, CRect(rect).normalise());
    cairo_clip(cairo);
    states_.push_back(StateKind::Clip);
}

void CDrawContext::popClip()
{
    popState(StateKind::Clip);
}

void CDrawContext::pushOffset(const CPoint& offset)
{
    cairo_save(cairo_.get());
    if (isFinite(offset)) {
        cairo_translate(cairo_.get(), offset.x, offset.y);
    }
    states_.push_back(StateKind::Offset);
}

void CDrawContext::popOffset()
{
    popState(StateKind::Offset);
}

void CDrawContext::popState(StateKind kind)
{
    // A pop without its push, or out of order, is a programming error; it changes nothing.
    assert(!states_.empty() && states_.back() == kind);
    if (states_.empty() || states_.back() != kind) {
        return;
    }
    states_.pop_back();
    cairo_restore(cairo_.get());
}

CRect CDrawContext::getClipRect() const
{
    CRect clip;
    cairo_clip_extents(cairo_.get(), &clip.left, &clip.top, &clip.right, &clip.bottom);
    return clip;
}

} // namespace mivokit
