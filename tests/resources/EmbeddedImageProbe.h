#pragma once

// The embedded images as the tests see them: looked up in the generated tables, decoded by Cairo
// and read through the pixel probes, frame by frame.

#include "HostBitmaps.h"
#include "PluginBitmaps.h"

#include "PixelProbe.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace resourcetest {

enum class Owner { Plugin, Host, HostIcon };

inline std::string ownerName(Owner owner)
{
    return owner == Owner::Plugin ? "Plugin" : owner == Owner::Host ? "Host" : "HostIcon";
}

// The PNG bytes of a plug-in or MivoHost bitmap by id, or of MivoHost's icon by size; empty when
// the table has none.
inline std::span<const std::uint8_t> embeddedPng(Owner owner, int idOrIconSize)
{
    if (owner == Owner::HostIcon) {
        for (const mivoresources::EmbeddedIcon& icon : mivoresources::hostIconImages()) {
            if (icon.sizeInPixels == idOrIconSize) {
                return {icon.bytes, icon.sizeInBytes};
            }
        }
        return {};
    }
    const auto table = owner == Owner::Plugin ? mivoresources::pluginBitmaps() : mivoresources::hostBitmaps();
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.id == idOrIconSize; });
    return found == table.end() ? std::span<const std::uint8_t>() : std::span(found->bytes, found->sizeInBytes);
}

// A decoded PNG (no image when the bytes do not decode), seen as `frameCount` frames of equal
// height stacked from the top.
class DecodedImage {
public:
    DecodedImage(std::span<const std::uint8_t> png, int frameCount = 1) : frameCount_(frameCount)
    {
        struct Reader {
            std::span<const std::uint8_t> rest;
        } reader{png};
        surface_ = cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                if (length > r->rest.size()) {
                    return CAIRO_STATUS_READ_ERROR;
                }
                std::memcpy(data, r->rest.data(), length);
                r->rest = r->rest.subspan(length);
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
    }
    ~DecodedImage() { cairo_surface_destroy(surface_); }
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    bool decoded() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    int frameHeight() const { return height() / frameCount_; }
    cairo_surface_t* surface() const { return surface_; }

    // The rectangle of a frame in image pixels.
    pixelprobe::PixelRect frame(int index) const
    {
        return {0, index * frameHeight(), width(), (index + 1) * frameHeight()};
    }
    // The colour at (x, y) of a frame.
    pixelprobe::Rgba at(int frameIndex, int x, int y) const
    {
        return pixelprobe::pixelAt(surface_, x, frameIndex * frameHeight() + y);
    }

private:
    int frameCount_;
    cairo_surface_t* surface_;
};

// An embedded image decoded for a test; written out as a PNG when the test fails.
class ProbedImage : public DecodedImage {
public:
    ProbedImage(Owner owner, int idOrIconSize, int frameCount = 1)
        : DecodedImage(embeddedPng(owner, idOrIconSize), frameCount), keep_(surface())
    {
    }

private:
    pixelprobe::PngOnFailure keep_; // goes before the image it writes
};

// Red, green and blue of a colour laid over an opaque backdrop, 0 to 255.
struct Rgb {
    double r;
    double g;
    double b;
};

inline Rgb over(const pixelprobe::Rgba& c, const Rgb& backdrop)
{
    const double a = c.a / 255.0;
    return {c.r * a + backdrop.r * (1 - a), c.g * a + backdrop.g * (1 - a), c.b * a + backdrop.b * (1 - a)};
}

// Relative luminance of an sRGB colour (WCAG 2), 0 to 1.
inline double luminance(const Rgb& c)
{
    auto linear = [](double channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// WCAG contrast ratio of two colours, 1 to 21.
inline double contrast(const Rgb& a, const Rgb& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace resourcetest
