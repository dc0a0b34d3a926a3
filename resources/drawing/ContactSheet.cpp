/*
 * Builds one contact sheet from the embedded images: each PNG is decoded into a tile, the tiles
 * are split into a plug-in section and a host section, each section is laid out in wrapping rows
 * under a heading, and three previews of assembled windows follow, drawn from the decoded bitmaps
 * through a lookup. laySheet runs twice, first without a context only to measure the height the
 * sheet surface needs, then with a context to draw. Both passes take the same layout path, so the
 * drawn positions match the measured height.
 */
#include "ContactSheet.h"

#include "BitmapArt.h"
#include "Painting.h"
#include "PngImage.h"
#include "Previews.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace mivoresources {

namespace {

// Rows wrap against this width minus both margins; the sheet's height is measured from the
// content.
constexpr double kSheetWidth = 1460;
constexpr double kMargin = 24;
constexpr double kGap = 20;
constexpr double kLabelHeight = 34;
constexpr double kPadding = 8;
// Images no larger than this are shown once more, magnified, beside themselves.
constexpr int kSmallImage = 48;
constexpr double kMagnification = 4;

const Colour kSheetColour = rgb(70, 70, 75);
const Font kHeadingFont{18, true};
const Font kLabelFont{12, true};
const Font kRoleFont{11};

// source points into the caller's span. image is the decoded embedded PNG, so the sheet shows what
// is embedded, replacement PNGs included.
struct Tile {
    const EmbeddedImage* source;
    SurfacePtr image;
};

// What the image lies on where it is shown, so that its edges and transparency read as they will.
Colour backdropFor(const BitmapSpec& spec)
{
    if (spec.kind == ImageKind::Icon) {
        return rgb(110, 110, 116); // desktops and title bars differ; a neutral grey
    }
    if (spec.deliverable == Deliverable::Host) {
        return rgb(0, 0, 0); // MivoHost's window is black
    }
    // Each plug-in bitmap is shown on the colour of the place where it appears; any id not listed
    // falls to black.
    switch (spec.id) {
    case 100:
    case 101:
    case 102:
    case 103: return palette::kPanel;
    case 104: return palette::kHeaderTop;
    case 602:
    case 603:
    case 604: return rgb(20, 20, 22); // the editor's footer
    default: return rgb(0, 0, 0);     // the about box
    }
}

// For a 32 x 32 image: 32 + 16 = 48, then because it is small, + 128 + 8 = 184, and the 190
// minimum gives 190. A 300-pixel-wide image gives 316.
double tileWidth(const Tile& tile)
{
    const int width = tile.source->spec.widthInPixels;
    const int height = tile.source->spec.heightInPixels;
    double imageWidth = width + 2 * kPadding;
    if (std::max(width, height) <= kSmallImage) {
        imageWidth += width * kMagnification + kPadding;
    }
    return std::max(imageWidth, 190.0);
}

// Only the taller of the two copies counts: 32 x 32 gives 34 + 128 + 16 = 178, while 300 x 100
// gives 34 + 100 + 16 = 150.
double tileHeight(const Tile& tile)
{
    const int width = tile.source->spec.widthInPixels;
    const int height = tile.source->spec.heightInPixels;
    const double shown = std::max(width, height) <= kSmallImage ? height * kMagnification : height;
    return kLabelHeight + shown + 2 * kPadding;
}

void drawTile(cairo_t* cairo, const Tile& tile, double x, double y)
{
    const BitmapSpec& spec = tile.source->spec;
    std::string label = std::to_string(spec.id) + "   " + std::to_string(spec.widthInPixels) + " x " +
                        std::to_string(spec.heightInPixels);
    if (spec.imageCount > 1) {
        label += ", " + std::to_string(spec.imageCount) + " images";
    }
    drawText(cairo, label, kLabelFont, rgb(235, 235, 235), {x, y, 400, 16}, Align::Left);
    std::string role = spec.role;
    if (tile.source->replaced) {
        role += " (replacement PNG)";
    }
    drawText(cairo, role, kRoleFont, rgb(190, 190, 195), {x, y + 16, 400, 16}, Align::Left);

    const double top = y + kLabelHeight;
    const double width = tileWidth(tile);
    fillBox(cairo, {x, top, width, tileHeight(tile) - kLabelHeight}, backdropFor(spec));
    // The image at natural size, one padding in from the backdrop's corner.
    cairo_set_source_surface(cairo, tile.image.get(), x + kPadding, top + kPadding);
    cairo_paint(cairo);
    if (std::max(spec.widthInPixels, spec.heightInPixels) <= kSmallImage) {
        cairo_save(cairo);
        // The magnified copy starts one padding to the right of the original: x + padding + width
        // + padding.
        cairo_translate(cairo, x + 2 * kPadding + spec.widthInPixels, top + kPadding);
        cairo_scale(cairo, kMagnification, kMagnification);
        cairo_set_source_surface(cairo, tile.image.get(), 0, 0);
        // Nearest-neighbour filtering shows each pixel as a sharp block. It has to follow
        // cairo_set_source_surface, which installs a new pattern.
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
        cairo_paint(cairo);
        cairo_restore(cairo);
    }
}

// Lays the tiles out in rows from `top`; returns the y below the last row.
double layTiles(cairo_t* cairo, const std::vector<const Tile*>& tiles, double top)
{
    double x = kMargin;
    double y = top;
    double rowHeight = 0;
    for (const Tile* tile : tiles) {
        // A tile wraps only when its row already holds one, so a tile wider than the sheet still
        // gets a row to itself. With 190-wide tiles, x runs 24, 234 … 1284, and 1284 + 190 > 1436
        // wraps, giving six per row.
        if (x > kMargin && x + tileWidth(*tile) > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        // With no context this pass only measures.
        if (cairo != nullptr) {
            drawTile(cairo, *tile, x, y);
        }
        x += tileWidth(*tile) + kGap;
        rowHeight = std::max(rowHeight, tileHeight(*tile));
    }
    // An empty list returns top unchanged.
    return y + rowHeight;
}

struct Section {
    const char* heading;
    std::vector<const Tile*> tiles;
};

// Lays out the whole sheet; draws it when a context is given. Returns the sheet's height.
double laySheet(cairo_t* cairo, const std::vector<Section>& sections, const ImageLookup& images)
{
    double y = kMargin;
    for (const Section& section : sections) {
        if (cairo != nullptr) {
            drawText(cairo, section.heading, kHeadingFont, rgb(240, 240, 240), {kMargin, y, 600, 24}, Align::Left);
        }
        // Each heading takes 34 pixels above its tiles, and two gaps separate one section from the
        // next.
        y = layTiles(cairo, section.tiles, y + 34) + 2 * kGap;
    }
    if (cairo != nullptr) {
        drawText(cairo, "Put together: editor, about box, MivoHost (job running; settings rows)", kHeadingFont,
                 rgb(240, 240, 240), {kMargin, y, 900, 24}, Align::Left);
    }
    // Advanced whether or not drawing happens, so the measuring and drawing passes stay in step.
    y += 34;
    if (cairo != nullptr) {
        // The three previews sit side by side at editor-width spacing, and the height that follows
        // reserves kEditorHeight for the row.
        const double xs[] = {kMargin, kMargin + kEditorWidth + kGap, kMargin + 2 * (kEditorWidth + kGap)};
        void (*const previews[])(cairo_t*, const ImageLookup&) = {&drawEditorPreview, &drawAboutPreview,
                                                                    &drawHostPreview};
        for (int i = 0; i < 3; ++i) {
            cairo_save(cairo);
            cairo_translate(cairo, xs[i], y);
            previews[i](cairo, images);
            cairo_restore(cairo);
        }
    }
    return y + kEditorHeight + kMargin;
}

} // namespace

SurfacePtr drawContactSheet(std::span<const EmbeddedImage> images)
{
    std::vector<Tile> tiles;
    tiles.reserve(images.size());
    for (const EmbeddedImage& image : images) {
        // A PNG that fails to decode ends the whole sheet with an error naming the image.
        SurfacePtr decoded = mivokit::decodePng(image.png);
        if (!decoded) {
            throw std::runtime_error(describe(image.spec) + ": the PNG does not decode");
        }
        tiles.push_back({&image, std::move(decoded)});
    }
    std::vector<Section> sections = {{"Plug-in: Mv6n and Mv6n.aaxplugin", {}},
                                     {"MivoHost (icon 100 at three sizes)", {}}};
    for (const Tile& tile : tiles) {
        // Any deliverable other than Plugin goes to the second section.
        sections[tile.source->spec.deliverable == Deliverable::Plugin ? 0 : 1].tiles.push_back(&tile);
    }
    // Finds only bitmaps, never icons, by deliverable and id, and gives null when there is none.
    // It refers to tiles, which stays alive for the rest of this call.
    const ImageLookup lookup = [&](Deliverable deliverable, std::int32_t id) -> cairo_surface_t* {
        const auto found = std::find_if(tiles.begin(), tiles.end(), [&](const Tile& tile) {
            return tile.source->spec.deliverable == deliverable && tile.source->spec.kind == ImageKind::Bitmap &&
                   tile.source->spec.id == id;
        });
        return found == tiles.end() ? nullptr : found->image.get();
    };

    // The first pass measures, so the surface below can be created at the final height.
    const double height = laySheet(nullptr, sections, lookup);
    SurfacePtr sheet = makeImage(static_cast<int>(kSheetWidth), static_cast<int>(height));
    ContextPtr cairo(cairo_create(sheet.get()));
    // makeImage gives a transparent surface, so the background is filled before anything is drawn.
    fillBox(cairo.get(), {0, 0, kSheetWidth, height}, kSheetColour);
    laySheet(cairo.get(), sections, lookup);
    cairo_surface_flush(sheet.get());
    return sheet;
}

} // namespace mivoresources
