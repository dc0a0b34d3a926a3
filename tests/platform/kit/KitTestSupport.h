#pragma once

// Fixtures shared by the kit's tests: PNG images made in the test, their registration as
// resources for the length of a test, and colour conversion for the pixel probes.

#include "BitmapResources.h"
#include "CColor.h"
#include "CRect.h"

#include "PixelProbe.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace mivokit {
inline std::ostream& operator<<(std::ostream& out, const CRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace mivokit

namespace kittest {

// The dark grey the drawing tests draw on, away from every colour they draw.
inline constexpr pixelprobe::Rgba kBackground{20, 20, 20, 255};

inline pixelprobe::Rgba rgba(const mivokit::CColor& c)
{
    return {c.red, c.green, c.blue, c.alpha};
}

// `top` drawn over an opaque `under`: each channel top x a + under x (1 - a), with a the alpha of
// `top` over 255.
inline pixelprobe::Rgba compositeOver(const pixelprobe::Rgba& top, const pixelprobe::Rgba& under)
{
    const double a = top.a / 255.0;
    auto channel = [a](int upper, int lower) { return static_cast<int>(std::lround(upper * a + lower * (1.0 - a))); };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), 255};
}

inline pixelprobe::Rgba compositeOver(const mivokit::CColor& top, const pixelprobe::Rgba& under)
{
    return compositeOver(rgba(top), under);
}

// An ARGB32 image made of solid images stacked vertically, each `width` x `heightEach`, in the
// given colours from the top. The caller destroys it.
inline cairo_surface_t* stackedImage(int width, int heightEach, std::initializer_list<mivokit::CColor> colours)
{
    const int count = static_cast<int>(colours.size());
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, heightEach * count);
    cairo_t* cairo = cairo_create(image);
    int top = 0;
    for (const mivokit::CColor& c : colours) {
        cairo_set_source_rgba(cairo, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
        cairo_rectangle(cairo, 0, top, width, heightEach);
        cairo_fill(cairo);
        top += heightEach;
    }
    cairo_destroy(cairo);
    return image;
}

// PNG bytes of stackedImage.
inline std::vector<std::uint8_t> stackedPng(int width, int heightEach, std::initializer_list<mivokit::CColor> colours)
{
    cairo_surface_t* image = stackedImage(width, heightEach, colours);
    std::vector<std::uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        image,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(image);
    return bytes;
}

// Registers PNG bytes under a resource id for as long as it lives, keeping the bytes alive.
class ScopedResource {
public:
    ScopedResource(std::int32_t id, std::vector<std::uint8_t> bytes) : id_(id), bytes_(std::move(bytes))
    {
        mivokit::registerBitmapResource(id_, bytes_);
    }
    ~ScopedResource() { mivokit::unregisterBitmapResource(id_); }
    ScopedResource(const ScopedResource&) = delete;
    ScopedResource& operator=(const ScopedResource&) = delete;

private:
    std::int32_t id_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace kittest
