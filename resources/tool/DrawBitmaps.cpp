// draw-bitmaps: draws every image of the bitmap table (or takes its replacement PNG from the
// source tree), and writes into the output folder
//   plugin/<id>.png, host/<id>.png, host/100-<size>.png   the images,
//   sheet.png                                            the contact sheet,
//   PluginBitmapsEmbedded.cpp, HostBitmapsEmbedded.cpp    the sources that embed them.
// The build runs it; a wrong replacement PNG stops the build with a message.

#include "BitmapArt.h"
#include "ContactSheet.h"
#include "EmbeddedSource.h"
#include "Overrides.h"
#include "PngEncoder.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace mivoresources;

namespace {

void writeFile(const fs::path& file, std::span<const char> bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void writeFile(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    writeFile(file, std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<EmbeddedImage> finishImages(const fs::path& overrideRoot)
{
    checkForStrayOverrides(overrideRoot);
    std::vector<EmbeddedImage> images;
    for (const BitmapSpec& spec : bitmapTable()) {
        if (std::optional<std::vector<std::uint8_t>> replacement = loadOverride(overrideRoot, spec)) {
            images.push_back({spec, std::move(*replacement), true});
        } else {
            images.push_back({spec, encodePng(renderImage(spec).get()), false});
        }
    }
    return images;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: draw-bitmaps <folder holding plugin/ and host/ replacement PNGs> <output folder>\n";
        return 2;
    }
    try {
        const fs::path overrideRoot = argv[1];
        const fs::path out = argv[2];
        const std::vector<EmbeddedImage> images = finishImages(overrideRoot);
        for (const EmbeddedImage& image : images) {
            writeFile(out / folderName(image.spec.deliverable) / fileName(image.spec), image.png);
        }
        writeFile(out / "sheet.png", encodePng(drawContactSheet(images).get()));
        const std::string plugin = pluginBitmapsSource(images);
        const std::string host = hostBitmapsSource(images);
        writeFile(out / "PluginBitmapsEmbedded.cpp", plugin);
        writeFile(out / "HostBitmapsEmbedded.cpp", host);
    } catch (const std::exception& error) {
        std::cerr << "draw-bitmaps: error: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
