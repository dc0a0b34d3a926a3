#include "PngImage.h"

#include <cstring>

namespace mivokit {

namespace {

struct ByteReader {
    std::span<const std::uint8_t> rest;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<ByteReader*>(closure);
    if (length > reader->rest.size()) {
        return CAIRO_STATUS_READ_ERROR; // a cut image
    }
    std::memcpy(data, reader->rest.data(), length);
    reader->rest = reader->rest.subspan(length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo reports a failed decode as a surface in an error state; only a usable image is kept.
CairoSurfacePtr keepIfDecoded(cairo_surface_t* surface)
{
    CairoSurfacePtr image(surface);
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(image.get()) <= 0 ||
        cairo_image_surface_get_height(image.get()) <= 0) {
        return nullptr;
    }
    return image;
}

} // namespace

CairoSurfacePtr decodePng(std::span<const std::uint8_t> pngBytes)
{
    ByteReader reader{pngBytes};
    return keepIfDecoded(cairo_image_surface_create_from_png_stream(&readBytes, &reader));
}

CairoSurfacePtr decodePngFile(const std::filesystem::path& imageFile)
{
    // Byte paths on Linux: the name reaches fopen unchanged.
    return keepIfDecoded(cairo_image_surface_create_from_png(imageFile.c_str()));
}

} // namespace mivokit
