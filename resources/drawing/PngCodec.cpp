/*
 * Converts between Cairo image surfaces and PNG bytes through Cairo's stream callbacks. encodePng
 * flushes the surface and has Cairo push the encoded bytes in chunks to appendBytes, which appends
 * them to a vector. decodePng has Cairo pull bytes through readBytes from a span that shrinks as
 * it is read. Encoding failure throws; decoding failure returns null.
 */
#include "PngCodec.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace mivoresources {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* rest = static_cast<std::span<const std::uint8_t>*>(closure);
    // A request past the end means the bytes stop early, so a truncated PNG becomes a read error
    // instead of a read beyond the buffer.
    if (length > rest->size()) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, rest->data(), length);
    *rest = rest->subspan(length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<std::uint8_t> encodePng(cairo_surface_t* image)
{
    std::vector<std::uint8_t> bytes;
    // Flushing first makes drawing still pending on the surface reach its pixels before they are
    // encoded.
    cairo_surface_flush(image);
    const cairo_status_t status = cairo_surface_write_to_png_stream(image, &appendBytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot encode a PNG image: ") + cairo_status_to_string(status));
    }
    return bytes;
}

SurfacePtr decodePng(std::span<const std::uint8_t> pngBytes)
{
    std::span<const std::uint8_t> rest = pngBytes;
    SurfacePtr image(cairo_image_surface_create_from_png_stream(&readBytes, &rest));
    // Cairo reports failure as an error surface rather than null, so the status has to be checked.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return image;
}

} // namespace mivoresources
