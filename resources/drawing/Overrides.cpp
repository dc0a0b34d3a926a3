#include "Overrides.h"

#include "BitmapArt.h"
#include "PngImage.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace mivoresources {

namespace {

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

bool standsForAnImage(Deliverable deliverable, const std::string& name)
{
    const std::span<const BitmapSpec> table = bitmapTable();
    // A name stands for an image only if some entry of the same deliverable has exactly that file
    // name.
    return std::any_of(table.begin(), table.end(), [&](const BitmapSpec& spec) {
        return spec.deliverable == deliverable && fileName(spec) == name;
    });
}

} // namespace

void checkOverride(const BitmapSpec& spec, std::span<const std::uint8_t> pngBytes, const std::filesystem::path& file)
{
    // Decoding is the only test that the bytes are a PNG. A null surface means they are not one.
    const SurfacePtr image = mivokit::decodePng(pngBytes);
    if (!image) {
        throw OverrideError(file.string() + ": " + describe(spec) + " must be a PNG image, but the file is not one");
    }
    const int width = cairo_image_surface_get_width(image.get());
    const int height = cairo_image_surface_get_height(image.get());
    // Both sides must match the entry's full size, including every stacked frame.
    if (width != spec.widthInPixels || height != spec.heightInPixels) {
        throw OverrideError(file.string() + ": " + describe(spec) + " must be " +
                            sizeText(spec.widthInPixels, spec.heightInPixels) + ", but the PNG is " +
                            sizeText(width, height));
    }
}

std::optional<std::vector<std::uint8_t>> loadOverride(const std::filesystem::path& root, const BitmapSpec& spec)
{
    const std::filesystem::path file = root / folderName(spec.deliverable) / fileName(spec);
    std::error_code error;
    // The error_code overload makes a path that cannot be checked count as absent instead of
    // throwing.
    if (!std::filesystem::exists(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Reading to the end sets eof, which is accepted. A stream that failed without reaching the
    // end, for example one that could not be opened, is reported.
    if (!in.good() && !in.eof()) {
        throw OverrideError(file.string() + ": cannot be read");
    }
    checkOverride(spec, bytes, file);
    return bytes;
}

void checkForStrayOverrides(const std::filesystem::path& root)
{
    for (const Deliverable deliverable : {Deliverable::Plugin, Deliverable::Host}) {
        const std::filesystem::path folder = root / folderName(deliverable);
        std::error_code error;
        // A folder that does not exist has nothing to check.
        if (!std::filesystem::is_directory(folder, error)) {
            continue;
        }
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The extension is compared exactly, so only names ending in lower-case .png are
            // checked.
            if (entry.path().extension() == ".png" && !standsForAnImage(deliverable, name)) {
                throw OverrideError(entry.path().string() + ": stands for no image of " +
                                    (deliverable == Deliverable::Plugin ? "the plug-in" : "MivoHost") +
                                    " (the names are <id>.png, and 100-<size>.png for MivoHost's icon)");
            }
        }
    }
}

} // namespace mivoresources
