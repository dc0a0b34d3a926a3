/*
 * Turns a Cairo image surface into PNG bytes: Cairo writes the encoded stream in chunks to
 * appendBytes, which appends each chunk to the vector passed as closure. Any failure status
 * becomes a std::runtime_error carrying Cairo's reason.
 */
#include "PngEncoder.h"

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

} // namespace

std::vector<std::uint8_t> encodePng(cairo_surface_t* image)
{
    std::vector<std::uint8_t> bytes;
    // Drawing still pending on the surface must reach its pixels before they are encoded.
    cairo_surface_flush(image);
    const cairo_status_t status = cairo_surface_write_to_png_stream(image, &appendBytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot encode a PNG image: ") + cairo_status_to_string(status));
    }
    return bytes;
}

} // namespace mivoresources
