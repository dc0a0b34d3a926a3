/*
 * Builds a bitmap's list of representations. Each constructor adds at most the first entry, taken
 * from a registered resource, a PNG file or an existing Cairo surface, and leaves the list empty
 * when no image results. addRepresentation only extends a list that already has that first entry.
 * Size queries read the first entry, and drawing picks an entry through bestRepresentationFor.
 */
#include "CBitmap.h"

#include "BitmapResources.h"
#include "PngImage.h"

#include <cassert>
#include <cmath>

namespace mivokit {

namespace {

bool isUsableScaleFactor(double scaleFactor) noexcept
{
    return std::isfinite(scaleFactor) && scaleFactor > 0;
}

} // namespace

CBitmap::CBitmap(std::int32_t resourceId) : resourceId_(resourceId)
{
    const std::span<const std::uint8_t> pngBytes = findBitmapResource(resourceId);
    // An empty span, meaning an unregistered id, skips decoding altogether.
    if (CairoSurfacePtr image = pngBytes.empty() ? nullptr : decodePng(pngBytes)) {
        representations_.push_back({std::move(image), 1.0});
    }
}

CBitmap::CBitmap(const std::filesystem::path& imageFile)
{
    if (CairoSurfacePtr image = decodePngFile(imageFile)) {
        representations_.push_back({std::move(image), 1.0});
    }
}

CBitmap::CBitmap(cairo_surface_t* image, double scaleFactor)
{
    // Debug builds stop here on a bad factor; other builds reach the check below and give a bitmap
    // without an image.
    assert(isUsableScaleFactor(scaleFactor));
    if (image != nullptr && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE && isUsableScaleFactor(scaleFactor)) {
        // The reference taken here belongs to the bitmap, so the caller keeps its own reference to
        // the surface.
        representations_.push_back({CairoSurfacePtr(cairo_surface_reference(image)), scaleFactor});
    }
}

CCoord CBitmap::getWidth() const noexcept
{
    if (representations_.empty()) {
        return 0;
    }
    const OwnedRepresentation& own = representations_.front();
    // Kit size is image pixels divided by the scale factor: a 200-pixel-wide image at factor 2.0
    // is 100 kit pixels wide.
    return cairo_image_surface_get_width(own.image.get()) / own.scaleFactor;
}

CCoord CBitmap::getHeight() const noexcept
{
    if (representations_.empty()) {
        return 0;
    }
    const OwnedRepresentation& own = representations_.front();
    return cairo_image_surface_get_height(own.image.get()) / own.scaleFactor;
}

bool CBitmap::addRepresentation(const std::filesystem::path& imageFile, double scaleFactor)
{
    // A scale factor of 0 or below would divide the drawing transformation by zero.
    if (representations_.empty() || !isUsableScaleFactor(scaleFactor)) {
        return false;
    }
    CairoSurfacePtr image = decodePngFile(imageFile);
    if (!image) {
        return false;
    }
    representations_.push_back({std::move(image), scaleFactor});
    return true;
}

CBitmap::Representation CBitmap::getRepresentation(std::size_t index) const noexcept
{
    // Index must be below getNumRepresentations; this is only asserted.
    assert(index < representations_.size());
    const OwnedRepresentation& chosen = representations_[index];
    return {chosen.image.get(), chosen.scaleFactor};
}

CBitmap::Representation CBitmap::bestRepresentationFor(double deviceScale) const noexcept
{
    assert(!representations_.empty());
    const OwnedRepresentation* smallestAbove = nullptr;
    const OwnedRepresentation* largest = nullptr;
    for (const OwnedRepresentation& candidate : representations_) {
        // With factors 1.0, 2.0 and 3.0 at device scale 1.5, the choice is 2.0; at 4.0 none
        // qualifies and the largest, 3.0, is used. On equal factors the earlier entry wins,
        // because the comparisons are strict.
        if (candidate.scaleFactor >= deviceScale &&
            (smallestAbove == nullptr || candidate.scaleFactor < smallestAbove->scaleFactor)) {
            smallestAbove = &candidate;
        }
        if (largest == nullptr || candidate.scaleFactor > largest->scaleFactor) {
            largest = &candidate;
        }
    }
    const OwnedRepresentation* chosen = smallestAbove != nullptr ? smallestAbove : largest;
    return {chosen->image.get(), chosen->scaleFactor};
}

} // namespace mivokit
