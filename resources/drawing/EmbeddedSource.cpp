/*
 * Writes the C++ source text that compiles a deliverable's PNG bytes into its library as byte
 * arrays, a table of them and functions that return or register the table. Each writer appends to
 * one ostringstream in order. The head comes first: a generated-file note, the include and the
 * opening namespaces. The byte arrays and table follow inside an anonymous namespace, and the
 * public functions come after that namespace is closed. Images are filtered by deliverable and
 * kind and keep their input order. An image of another deliverable is left out.
 */
#include "EmbeddedSource.h"

#include <cstdio>
#include <sstream>

namespace mivoresources {

namespace {

std::string arrayName(const BitmapSpec& spec)
{
    // For example, bitmap 500 becomes kPng500, and a 32-pixel icon with id 100 becomes
    // kIcon100Size32. The size suffix keeps the icon sizes that share one id apart.
    std::string name = spec.kind == ImageKind::Icon ? "kIcon" : "kPng";
    name += std::to_string(spec.id);
    if (spec.kind == ImageKind::Icon) {
        name += "Size" + std::to_string(spec.widthInPixels);
    }
    return name;
}

void writeBytes(std::ostream& out, const EmbeddedImage& image)
{
    out << "// " << fileName(image.spec) << ": " << image.spec.widthInPixels << " x " << image.spec.heightInPixels
        << ", " << image.spec.role << (image.replaced ? " (replacement PNG)" : "") << "\n";
    out << "const std::uint8_t " << arrayName(image.spec) << "[] = {";
    // "0x%02x," takes 5 characters plus the terminator, which fits in 8.
    char hex[8];
    for (std::size_t i = 0; i < image.png.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", image.png[i]);
        // A line break comes before every sixteenth byte, so each line holds 16 bytes. The
        // trailing comma after the last byte is allowed in a C++ initializer.
        out << (i % 16 == 0 ? "\n    " : " ") << hex;
    }
    out << "\n};\n\n";
}

bool belongs(const EmbeddedImage& image, Deliverable deliverable, ImageKind kind)
{
    return image.spec.deliverable == deliverable && image.spec.kind == kind;
}

void writeHead(std::ostream& out, const char* header)
{
    out << "// Written at build time by the draw-bitmaps tool (resources/tool); edits are lost at the next build.\n"
        << "#include \"" << header << "\"\n\n"
        << "namespace mivoresources {\n\nnamespace {\n\n";
}

// The bitmaps' byte arrays and their table kBitmaps, in the anonymous namespace.
void writeBitmapTable(std::ostream& out, std::span<const EmbeddedImage> images, Deliverable deliverable)
{
    for (const EmbeddedImage& image : images) {
        if (belongs(image, deliverable, ImageKind::Bitmap)) {
            writeBytes(out, image);
        }
    }
    out << "const mivokit::EmbeddedPng kBitmaps[] = {\n";
    // A second pass writes the table entries in the same order as the arrays. Each entry is {id,
    // array, sizeof array}, and sizeof gives the byte count of a uint8_t array.
    for (const EmbeddedImage& image : images) {
        if (belongs(image, deliverable, ImageKind::Bitmap)) {
            out << "    {" << image.spec.id << ", " << arrayName(image.spec) << ", sizeof " << arrayName(image.spec)
                << "},\n";
        }
    }
    out << "};\n\n";
}

void writeBitmapFunctions(std::ostream& out, const char* bitmapsFunction, const char* registerFunction)
{
    out << "std::span<const mivokit::EmbeddedPng> " << bitmapsFunction << "() noexcept\n{\n    return kBitmaps;\n}\n\n"
        << "void " << registerFunction << "()\n{\n    mivokit::registerBitmapResources(kBitmaps);\n}\n";
}

} // namespace

std::string pluginBitmapsSource(std::span<const EmbeddedImage> images)
{
    std::ostringstream out;
    writeHead(out, "PluginBitmaps.h");
    writeBitmapTable(out, images, Deliverable::Plugin);
    // The anonymous namespace closes here, so the two functions written next can be called from
    // other files.
    out << "} // namespace\n\n";
    writeBitmapFunctions(out, "pluginBitmaps", "registerPluginBitmaps");
    out << "\n} // namespace mivoresources\n";
    return out.str();
}

std::string hostBitmapsSource(std::span<const EmbeddedImage> images)
{
    std::ostringstream out;
    writeHead(out, "HostBitmaps.h");
    writeBitmapTable(out, images, Deliverable::Host);
    // The icon arrays and kIcons are still inside the anonymous namespace. It is closed only after
    // kIcons.
    for (const EmbeddedImage& image : images) {
        if (belongs(image, Deliverable::Host, ImageKind::Icon)) {
            writeBytes(out, image);
        }
    }
    out << "const EmbeddedIcon kIcons[] = {\n";
    for (const EmbeddedImage& image : images) {
        if (belongs(image, Deliverable::Host, ImageKind::Icon)) {
            // Icon entries carry the width too, telling apart the sizes of one icon id.
            out << "    {" << image.spec.id << ", " << image.spec.widthInPixels << ", " << arrayName(image.spec)
                << ", sizeof " << arrayName(image.spec) << "},\n";
        }
    }
    out << "};\n\n} // namespace\n\n";
    writeBitmapFunctions(out, "hostBitmaps", "registerHostBitmaps");
    out << "\nstd::span<const EmbeddedIcon> hostIconImages() noexcept\n{\n    return kIcons;\n}\n"
        << "\n} // namespace mivoresources\n";
    return out.str();
}

} // namespace mivoresources
