/*
 * Loads the editor's bitmaps by id and keeps them in a map that holds one reference to each.
 * loadBitmap releases any bitmap already under the id and tries the kit's resource for the id. If
 * that has no image and search folders are set, it takes the first file named after baseName that
 * loads. Scale variants come from the same stem with scaleSuffix appended. A failure leaves the id
 * unregistered and clears allBitmapsLoaded_.
 */
#include "CSRVGUIContainerInterface.h"

#include "CBitmap.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The image files a stem may have, in the order they are tried.
constexpr std::array<const char*, 4> kImageExtensions = {".png", ".bmp", ".jpg", ".pict"};

// Calls `tryFile` with folder / (stem + extension) for each search folder in order and each
// extension in order, until it answers true; true when it did.
template <class TryFile>
bool tryImageFiles(const std::vector<std::filesystem::path>& folders, const std::string& stem, TryFile&& tryFile)
{
    // Folders form the outer loop, so all four extensions in the first folder are tried before any
    // file in the second.
    for (const std::filesystem::path& folder : folders) {
        for (const char* extension : kImageExtensions) {
            if (tryFile(folder / (stem + extension))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

CSRVGUIContainerInterface::~CSRVGUIContainerInterface()
{
    for (const auto& [id, bitmap] : bitmaps_) {
        // The count is read once before the loop, so the bitmap is forgotten as many times as it
        // had references at that moment.
        for (auto count = bitmap->getReferenceCount(); count > 0; --count) {
            bitmap->forget();
        }
    }
}

mivokit::CBitmap* CSRVGUIContainerInterface::findBitmap(std::int32_t id) const
{
    const auto entry = bitmaps_.find(id);
    return entry != bitmaps_.end() ? entry->second : nullptr;
}

std::int32_t CSRVGUIContainerInterface::loadBitmap(std::int32_t id, bool noScaleVariants)
{
    // The old bitmap is erased and released before loading, so a failed reload leaves the id
    // unregistered rather than keeping the old image.
    if (const auto existing = bitmaps_.find(id); existing != bitmaps_.end()) {
        mivokit::CBitmap* previous = existing->second;
        bitmaps_.erase(existing);
        previous->forget();
    }

    auto* bitmap = new mivokit::CBitmap(id);
    const std::string stem = baseName(id);
    // Without search folders the resource bitmap is kept even when it has no image, and it is
    // released further down. Otherwise it is dropped for the file search result, which may be
    // null.
    if (!bitmap->isLoaded() && !searchFolders_.empty()) {
        bitmap->forget();
        bitmap = findImageFile(stem);
    }
    if (bitmap != nullptr && bitmap->isLoaded() && !noScaleVariants && !scaleFactors_.empty()) {
        addScaleVariants(*bitmap, stem);
    }

    if (bitmap != nullptr && bitmap->isLoaded()) {
        bitmaps_.emplace(id, bitmap);
        return 0;
    }
    if (bitmap != nullptr) {
        bitmap->forget();
    }
    // Only failures touch the flag and nothing sets it back, so one failed id keeps it false even
    // after later loads succeed.
    allBitmapsLoaded_ = false;
    return 1;
}

GeometryRect CSRVGUIContainerInterface::getLayoutRect(std::int32_t entry) const
{
    if (layoutTable_ == nullptr) {
        return {};
    }
    const auto found = layoutTable_->find(entry);
    return found != layoutTable_->end() ? found->second : GeometryRect{};
}

std::string CSRVGUIContainerInterface::baseName(std::int32_t id)
{
    char text[32];
    // %05d pads to five characters but never truncates: 500 gives bmp00500, 123456 gives
    // bmp123456, and -5 gives bmp-0005.
    std::snprintf(text, sizeof text, "bmp%05d", static_cast<int>(id));
    return text;
}

std::string CSRVGUIContainerInterface::scaleSuffix(double factor)
{
    if (!std::isfinite(factor) || factor <= 0.0) {
        return {};
    }
    // Formatted without the C library's locale: the suffix is part of a file name.
    char number[400];
    // Factors below 1 keep one decimal, while others are rounded to a whole number first: 1.5
    // gives #2x and 2.5 gives #3x. The 400-character buffer holds the fixed form of any finite
    // double, which can run to 309 digits.
    const std::to_chars_result written =
        factor < 1.0 ? std::to_chars(number, number + sizeof number, factor, std::chars_format::fixed, 1)
                     : std::to_chars(number, number + sizeof number, std::round(factor), std::chars_format::fixed, 0);
    // written.ptr marks the end of the digits, and to_chars writes no NUL, so the string is built
    // from that range.
    return "#" + std::string(number, written.ptr) + "x";
}

mivokit::CBitmap* CSRVGUIContainerInterface::findImageFile(const std::string& stem) const
{
    mivokit::CBitmap* found = nullptr;
    tryImageFiles(searchFolders_, stem, [&found](const std::filesystem::path& file) {
        // Each candidate that fails is forgotten at once. Only the first one that loads survives,
        // and its single reference passes to the caller.
        auto* candidate = new mivokit::CBitmap(file);
        if (candidate->isLoaded()) {
            found = candidate;
            return true;
        }
        candidate->forget();
        return false;
    });
    return found;
}

void CSRVGUIContainerInterface::addScaleVariants(mivokit::CBitmap& bitmap, const std::string& stem) const
{
    for (const double factor : scaleFactors_) {
        // For each factor, the first file that addRepresentation accepts ends the search for that
        // factor. A factor whose suffix is empty searches for the plain stem again.
        tryImageFiles(searchFolders_, stem + scaleSuffix(factor),
                      [&](const std::filesystem::path& file) { return bitmap.addRepresentation(file, factor); });
    }
}
