// An image the kit draws: one or more representations of one picture at different scale factors.
#pragma once

#include "CPoint.h"
#include "CairoHandles.h"
#include "ReferenceCounted.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace mivokit {

// The first representation is the bitmap's own image; its size divided by its scale factor is the
// bitmap's size in kit pixels. Further representations (for zoomed or high-density drawing) show
// the same picture with more or fewer pixels per kit pixel.
//
// Images are PNG, decoded by Cairo. There is no decoder for other formats: a file named ".bmp",
// ".jpg" or ".pict" (or any content that is not PNG) simply gives a bitmap without an image, as a
// missing file does. A bitmap without an image has size 0 x 0 and draws nothing.
// GUI thread only.
class CBitmap : public ReferenceCounted {
public:
    // The PNG registered under `resourceId` in this library's table (BitmapResources.h).
    explicit CBitmap(std::int32_t resourceId);
    // A PNG file.
    explicit CBitmap(const std::filesystem::path& imageFile);
    // A Cairo image surface already in memory, such as one rendered offscreen; the bitmap takes a
    // reference of its own to the surface (other surface types give no image). scaleFactor: image pixels per kit pixel, finite and above 0.
    explicit CBitmap(cairo_surface_t* image, double scaleFactor = 1.0);

    bool isLoaded() const noexcept { return !representations_.empty(); }
    CCoord getWidth() const noexcept;
    CCoord getHeight() const noexcept;

    // The resource id the bitmap was made from, or -1.
    std::int32_t getResourceId() const noexcept { return resourceId_; }

    // Adds the PNG file as a representation with `scaleFactor` image pixels per kit pixel.
    // Returns false, changing nothing, when the file gives no image, when the scale factor is not
    // a finite number above 0, or when the bitmap has no image of its own yet.
    bool addRepresentation(const std::filesystem::path& imageFile, double scaleFactor);

    struct Representation {
        cairo_surface_t* image; // owned by the bitmap
        double scaleFactor;
    };
    std::size_t getNumRepresentations() const noexcept { return representations_.size(); }
    Representation getRepresentation(std::size_t index) const noexcept;

    // The representation to draw at `deviceScale` device pixels per kit pixel: the one with the
    // smallest scale factor not below it, or else the one with the largest. Only for loaded bitmaps.
    Representation bestRepresentationFor(double deviceScale) const noexcept;

private:
    struct OwnedRepresentation {
        CairoSurfacePtr image;
        double scaleFactor;
    };
    std::vector<OwnedRepresentation> representations_;
    std::int32_t resourceId_ = -1;
};

} // namespace mivokit
