// PNG files in the source tree that replace drawn images: resources/plugin/<id>.png,
// resources/host/<id>.png and resources/host/100-<size>.png for the icon. Drawn art can take our
// drawings' place this way without a change to the code.
#pragma once

#include "BitmapTable.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace mivoresources {

// A replacement the build must not take. what() names the file, the image and what is wrong.
class OverrideError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks a replacement against the table. Throws OverrideError when the bytes are not a PNG
// image, or when its size is not the table's; the message names the file, the image and both
// sizes, for example
//   "resources/plugin/500.png: plug-in bitmap 500 must be 454 x 375 pixels, but the PNG is
//    400 x 300 pixels"
void checkOverride(const BitmapSpec& spec, std::span<const std::uint8_t> pngBytes,
                   const std::filesystem::path& file);

// The checked bytes of the entry's replacement under `root` (root/<folder>/<file name>), or
// nothing when there is no such file. Throws OverrideError as checkOverride does, or when the
// file cannot be read.
std::optional<std::vector<std::uint8_t>> loadOverride(const std::filesystem::path& root, const BitmapSpec& spec);

// Throws OverrideError naming the first PNG in root/plugin or root/host that stands for no image
// of the table: a misspelt name would otherwise be left out without a word.
void checkForStrayOverrides(const std::filesystem::path& root);

} // namespace mivoresources
