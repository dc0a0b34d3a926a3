#include "PluginArt.h"

#include "ControlArt.h"
#include "Painting.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace mivoresources {

namespace {

// The product's own names, the only words in the pictures.
const char* const kProductName = "Mv6n Sonequal";
const char* const kMakerName = "Brannock";

// Where the editor places the views that lie on its background.
constexpr Box kRadarArea{5, 30, 445, 151};
constexpr Box kSettingsPanel{0, 190, 454, 160};
// The settings panel's two columns: the first one's menus and sliders end at x = 212, the
// second one's name labels start at x = 218.
constexpr int kColumnGapX = 215;
// The strip and the about button sit below the panel.
constexpr double kFooterTop = 350;

void drawEditorBackground(cairo_t* cairo, const Box& editor)
{
    // The top holds the "Source" and "Process" titles and the two lamps; it fades into the
    // window colour towards the radar.
    cairo_rectangle(cairo, editor.x, editor.y, editor.width, kRadarArea.y);
    fillVertical(cairo, {0, 0, editor.width, kRadarArea.y}, palette::kHeaderTop, palette::kWindow);
    fillBox(cairo, {0, kRadarArea.y, editor.width, kFooterTop - kRadarArea.y}, palette::kWindow);
    horizontalLine(cairo, 0, editor.width, 0, palette::kAccent.withAlpha(0.55));

    // The radar is a window of its own over exactly this area; the frame stays visible around it
    // and the recess shows while it is hidden.
    fillBox(cairo, kRadarArea, palette::kRecess);
    cairo_rectangle(cairo, kRadarArea.x - 0.5, kRadarArea.y - 0.5, kRadarArea.width + 1, kRadarArea.height + 1);
    setColour(cairo, palette::kRecessBorder);
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);

    fillBox(cairo, kSettingsPanel, palette::kPanel);
    const int panelTop = static_cast<int>(kSettingsPanel.y);
    horizontalLine(cairo, 0, editor.width, panelTop, palette::kSeparator);
    horizontalLine(cairo, 0, editor.width, panelTop + 1, palette::kHighlight);
    horizontalLine(cairo, 0, editor.width, static_cast<int>(kSettingsPanel.bottom()) - 1, palette::kEdge);
    verticalLine(cairo, kColumnGapX, kSettingsPanel.y + 8, kSettingsPanel.bottom() - 8, palette::kShadow);
    verticalLine(cairo, kColumnGapX + 1, kSettingsPanel.y + 8, kSettingsPanel.bottom() - 8, palette::kHighlight);

    fillBox(cairo, {0, kFooterTop, editor.width, editor.bottom() - kFooterTop}, rgb(20, 20, 22));
}

// A slider's track: the slider fills it from the left with its translucent value bar and writes
// the value over the middle.
void drawSliderTrack(cairo_t* cairo, const Box& box)
{
    drawRecessedField(cairo, box);
}

// Four frames from the top in the order of the status value: done, done with a warning, invalid
// file, not done (unlit).
void drawStatusLamps(cairo_t* cairo, const BitmapSpec& spec)
{
    const Colour lenses[] = {palette::kLampDone, palette::kLampWarning, palette::kLampInvalid, palette::kLampOff};
    const double size = spec.imageHeightInPixels();
    for (int frame = 0; frame < spec.imageCount; ++frame) {
        drawLamp(cairo, {0, frame * size, size, size}, lenses[frame], frame != 3);
    }
}

// The about picture: the radar emblem over a programme's waveform that fades out to both sides.
void drawAboutPicture(cairo_t* cairo, const Box& box)
{
    const double radius = box.height / 2 - 4;
    const double cx = box.centreX();
    const double cy = box.centreY();
    for (int x = 2; x < box.width - 2; x += 3) {
        const double distance = std::abs(x + 0.5 - cx) / (box.width / 2);
        if (distance * box.width / 2 < radius + 4) {
            continue;
        }
        const double envelope = 0.35 + 0.25 * std::sin(x * 0.09 + 0.7) + 0.15 * std::sin(x * 0.31 + 2.0) +
                                0.1 * std::sin(x * 0.83);
        const double half = std::max(1.0, envelope * radius * 0.55);
        fillBox(cairo, {static_cast<double>(x), std::round(cy - half), 2, std::round(2 * half)},
                palette::kAccent.withAlpha(0.45 * (1 - distance)));
    }
    drawRadarEmblem(cairo, cx, cy, radius, EmblemDetail::Picture);
}

// A title: the name in bold on the left, and an accent rule that runs from it to the right end
// (where the version text is right-aligned below it).
void drawTitleStrip(cairo_t* cairo, const Box& box, const char* title)
{
    const double textEnd = drawText(cairo, title, Font{15, true}, palette::kText, box, Align::Left);
    const double ruleLeft = std::ceil(textEnd) + 10;
    cairo_rectangle(cairo, ruleLeft, std::round(box.centreY()), box.right() - ruleLeft, 1);
    cairo_pattern_t* fade = cairo_pattern_create_linear(ruleLeft, 0, box.right(), 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, palette::kAccent.red, palette::kAccent.green, palette::kAccent.blue, 0.9);
    cairo_pattern_add_color_stop_rgba(fade, 1, palette::kAccent.red, palette::kAccent.green, palette::kAccent.blue, 0.15);
    cairo_set_source(cairo, fade);
    cairo_fill(cairo);
    cairo_pattern_destroy(fade);
}

// A footer strip: a small mark and a name in quiet text.
void drawProductStrip(cairo_t* cairo, const Box& box)
{
    drawRadarEmblem(cairo, box.x + 7.5, box.centreY(), 6.5, EmblemDetail::Glyph);
    drawText(cairo, kProductName, Font{11}, palette::kQuietText, {box.x + 20, box.y, box.width - 20, box.height},
             Align::Left);
}

void drawMakerStrip(cairo_t* cairo, const Box& box)
{
    drawMakerMark(cairo, {box.x + 2, box.y + 3, 12, box.height - 6});
    drawText(cairo, kMakerName, Font{11}, palette::kQuietText, {box.x + 20, box.y, box.width - 20, box.height},
             Align::Left);
}

// The about button: "About" on a small face; pressed, the face takes the accent.
void drawAboutButton(cairo_t* cairo, const BitmapSpec& spec)
{
    const double height = spec.imageHeightInPixels();
    const Box normal{0, 0, static_cast<double>(spec.widthInPixels), height};
    const Box pressed{0, height, static_cast<double>(spec.widthInPixels), height};
    drawFace(cairo, normal, looks::kRaised);
    drawText(cairo, "About", Font{11}, palette::kText, normal, Align::Centre);
    drawFace(cairo, pressed, looks::kRunning);
    drawText(cairo, "About", Font{11}, rgb(240, 240, 240), pressed, Align::Centre);
}

// The maker's mark in the about box's corner: the bars and the name.
void drawMakerLogo(cairo_t* cairo, const Box& box)
{
    drawMakerMark(cairo, {box.x + 1, box.y + 3, 16, box.height - 6});
    drawText(cairo, kMakerName, Font{16, true}, palette::kText, {box.x + 26, box.y, box.width - 26, box.height},
             Align::Left);
}

} // namespace

void drawPluginImage(cairo_t* cairo, const BitmapSpec& spec)
{
    if (spec.deliverable != Deliverable::Plugin || spec.kind != ImageKind::Bitmap) {
        throw std::logic_error("not a plug-in bitmap");
    }
    const Box all{0, 0, static_cast<double>(spec.widthInPixels), static_cast<double>(spec.heightInPixels)};
    switch (spec.id) {
    case 100: drawSliderTrack(cairo, all); return;
    case 101: drawMenu(cairo, all, false); return;
    case 102: drawMenu(cairo, all, true); return;
    case 103: drawFace(cairo, all, looks::kRaised); return;
    case 104: drawStatusLamps(cairo, spec); return;
    case 500: drawEditorBackground(cairo, all); return;
    case 601: drawAboutPicture(cairo, all); return;
    case 602: drawMakerStrip(cairo, all); return;
    case 603: drawProductStrip(cairo, all); return;
    case 604: drawAboutButton(cairo, spec); return;
    case 605: drawTitleStrip(cairo, all, kMakerName); return;
    case 606: drawTitleStrip(cairo, all, kProductName); return;
    case 607: drawMakerLogo(cairo, all); return;
    default: throw std::logic_error("no drawing for plug-in bitmap " + std::to_string(spec.id));
    }
}

} // namespace mivoresources
