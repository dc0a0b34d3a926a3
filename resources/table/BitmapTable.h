// Every image the plug-in libraries and MivoHost carry: id, size, number of stacked images and
// what it is for. The drawing tool draws from this table, checks replacement PNGs against it and
// embeds the results; the tests hold the embedded images to it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mivoresources {

// Which deliverable carries the image. Both plug-in libraries carry the same images.
enum class Deliverable { Plugin, Host };

// A bitmap is found by its resource id through the kit; the window icon is a set of sizes of one
// picture handed to the window manager.
enum class ImageKind { Bitmap, Icon };

struct BitmapSpec {
    Deliverable deliverable;
    ImageKind kind;
    std::int32_t id;
    int widthInPixels;
    int heightInPixels;
    // Images of equal height stacked from the top (button states, lamp frames); 1 for a single
    // picture.
    int imageCount;
    const char* role;

    int imageHeightInPixels() const noexcept { return heightInPixels / imageCount; }
};

// All images in a fixed order: the plug-in's bitmaps by id, MivoHost's bitmaps by id, then
// MivoHost's icon from the smallest size up.
std::span<const BitmapSpec> bitmapTable() noexcept;

// The entry of a bitmap id, or null. Icons are not bitmaps and are not found here.
const BitmapSpec* findBitmapSpec(Deliverable deliverable, std::int32_t id) noexcept;

// The folder of a deliverable's images, in the build tree and among the replacement PNGs:
// "plugin" or "host".
const char* folderName(Deliverable deliverable) noexcept;

// The file name of an image, without folder: "500.png" for a bitmap, "100-16.png" for the
// 16-pixel icon.
std::string fileName(const BitmapSpec& spec);

} // namespace mivoresources
