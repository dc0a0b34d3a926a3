/*
 * Composes decoded images, fetched through the ImageLookup, into pictures of the editor, the about
 * box and MivoHost's window at fixed positions, adding sample texts in the views' font. drawFrame
 * is the base helper: it cuts one frame out of a vertically stacked image, and the slider, menu
 * and push-button helpers build on it. An image the lookup does not have is skipped, so it leaves
 * a gap in the picture.
 */
#include "Previews.h"

#include "ControlArt.h"
#include "Painting.h"

#include <string>

namespace mivoresources {

namespace {

const Colour kNameLabelColour = rgb(128, 128, 128);
const Colour kDisabledOverlay = rgb(120, 120, 120, 198.0 / 255);
// The accent's channels at alpha 65/255: the translucent bar that a slider lays over its track.
const Colour kValueBar = rgb(30, 255, 176, 65.0 / 255);
const Font kViewFont{11};

// Draws `frame` of a stacked image (frames of equal height) with its top left at (x, y).
void drawFrame(cairo_t* cairo, cairo_surface_t* image, int imageCount, int frame, double x, double y)
{
    // A missing image draws nothing, so one absent bitmap does not stop the rest of the preview.
    if (image == nullptr) {
        return;
    }
    // For example, the 100-pixel-tall lamp image with 4 frames gives 25-pixel frames, and frame 3
    // starts 75 pixels down.
    const double frameHeight = cairo_image_surface_get_height(image) / static_cast<double>(imageCount);
    cairo_save(cairo);
    cairo_rectangle(cairo, x, y, cairo_image_surface_get_width(image), frameHeight);
    cairo_clip(cairo);
    // The source is shifted up by the frame's offset while the clip keeps only one frame's
    // rectangle, so that frame lands at y. Save and restore keep the clip from affecting later
    // drawing.
    cairo_set_source_surface(cairo, image, x, y - frame * frameHeight);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

void drawImage(cairo_t* cairo, cairo_surface_t* image, double x, double y)
{
    drawFrame(cairo, image, 1, 0, x, y);
}

// A slider as the editor draws it: track, value bar inset by (1, 2, 1, 1), value text centred.
void drawSlider(cairo_t* cairo, const ImageLookup& images, double x, double y, double value, const std::string& text)
{
    drawImage(cairo, images(Deliverable::Plugin, 100), x, y);
    // The 110 by 21 track minus the (1, 2, 1, 1) inset leaves 108 by 18. The bar's width scales
    // with the value, so 0.4 gives 43.2 pixels.
    const Box valueBox{x + 1, y + 2, 108, 18};
    fillBox(cairo, {valueBox.x, valueBox.y, valueBox.width * value, valueBox.height}, kValueBar);
    drawText(cairo, text, kViewFont, palette::kText, valueBox, Align::Centre);
}

void drawMenuWithText(cairo_t* cairo, cairo_surface_t* image, double x, double y, const std::string& text)
{
    drawImage(cairo, image, x, y);
    // The text box comes from the image's size, so it is drawn only with an image. The arrow part
    // is taken off the width so the text centres over the part left of the arrow.
    if (image != nullptr) {
        drawText(cairo, text, kViewFont, palette::kText,
                 {x, y, static_cast<double>(cairo_image_surface_get_width(image) - kMenuArrowPartWidth),
                  static_cast<double>(cairo_image_surface_get_height(image))},
                 Align::Centre);
    }
}

// A push button of MivoHost: the upper image, or the lower one while pressed, with its label.
void drawPushButton(cairo_t* cairo, cairo_surface_t* image, double x, double y, const std::string& label, bool pressed,
                    bool enabled)
{
    if (image == nullptr) {
        return;
    }
    const double width = cairo_image_surface_get_width(image);
    // The two frames are stacked, normal above pressed, so one button is half the image's height:
    // 21 pixels for the 42-pixel image 204.
    const double height = cairo_image_surface_get_height(image) / 2.0;
    drawFrame(cairo, image, 2, pressed ? 1 : 0, x, y);
    drawText(cairo, label, kViewFont, palette::kText, {x, y, width, height}, Align::Centre);
    if (!enabled) {
        // Drawn after the label, so the overlay greys both the face and its text.
        fillBox(cairo, {x, y, width, height}, kDisabledOverlay);
    }
}

} // namespace

void drawEditorPreview(cairo_t* cairo, const ImageLookup& images)
{
    drawImage(cairo, images(Deliverable::Plugin, 500), 0, 0);
    drawText(cairo, "Source", Font{16}, palette::kText, {25, 8, 100, 22}, Align::Centre);
    drawText(cairo, "Process", Font{16}, palette::kText, {335, 8, 100, 22}, Align::Centre);
    // The same four-frame lamp image is shown twice: frame 0 (done) at x = 160 and frame 3 (not
    // done) at x = 280.
    drawFrame(cairo, images(Deliverable::Plugin, 104), 4, 0, 160, 6);
    drawFrame(cairo, images(Deliverable::Plugin, 104), 4, 3, 280, 6);

    const double panelTop = 190;
    const char* const leftNames[] = {"Preset", "Max Boost", "Max Reduction", "Surr. Ch. Order"};
    const char* const rightNames[] = {"Target", "SMax", "TP Limiter Threshold", "TP Limiter Profile"};
    for (int row = 0; row < 4; ++row) {
        // Labels end at x = 98 and x = 331, just left of the controls at 102 and 335. Their boxes
        // sit 3 pixels below each control row, and rows are 32 pixels apart, so row 2 starts at
        // 190 + 12 + 64 = 266.
        drawText(cairo, leftNames[row], kViewFont, kNameLabelColour, {0, panelTop + 15 + 32 * row, 98, 16}, Align::Right);
        drawText(cairo, rightNames[row], kViewFont, kNameLabelColour, {218, panelTop + 15 + 32 * row, 113, 16},
                 Align::Right);
    }
    auto rowTop = [&](int row) { return panelTop + 12 + 32 * row; };
    drawMenuWithText(cairo, images(Deliverable::Plugin, 101), 102, rowTop(0), "EBU R128 Nrml");
    drawSlider(cairo, images, 102, rowTop(1), 1.0, "Disregard");
    drawSlider(cairo, images, 102, rowTop(2), 0.4, "8.0 dB");
    drawMenuWithText(cairo, images(Deliverable::Plugin, 101), 102, rowTop(3), "SMPTE/ITU");
    drawSlider(cairo, images, 335, rowTop(0), 0.45, "-23.0 LUFS");
    drawSlider(cairo, images, 335, rowTop(1), 0.7, "-18.0 LUFS");
    drawSlider(cairo, images, 335, rowTop(2), 0.9, "-1.0 dBTP");
    drawMenuWithText(cairo, images(Deliverable::Plugin, 102), 335, rowTop(3), "Linear PCM");

    drawImage(cairo, images(Deliverable::Plugin, 603), 15, kEditorHeight - 25);
    // Frame 0 of the about button sits at 454 - 124 = 330, 375 - 26 = 349.
    drawFrame(cairo, images(Deliverable::Plugin, 604), 2, 0, kEditorWidth - 124, kEditorHeight - 26);
}

void drawAboutPreview(cairo_t* cairo, const ImageLookup& images)
{
    drawImage(cairo, images(Deliverable::Plugin, 500), 0, 0);
    // Black covers everything but the bottom 40 pixels, so the footer band of the background stays
    // visible.
    fillBox(cairo, {0, 0, kEditorWidth, kEditorHeight - 40}, rgb(0, 0, 0));
    if (cairo_surface_t* title = images(Deliverable::Plugin, 606)) {
        const double width = cairo_image_surface_get_width(title);
        const double height = cairo_image_surface_get_height(title);
        drawImage(cairo, title, 73, 70);
        // The version line takes the title's width and height and sits 10 pixels below it,
        // right-aligned, so it ends where the title does.
        drawText(cairo, "Version 1.4.0", Font{12, true}, rgb(200, 200, 200), {73, 70 + height + 10, width, height},
                 Align::Right);
    }
    if (cairo_surface_t* picture = images(Deliverable::Plugin, 601)) {
        // Centred and cut to a whole pixel: (454 - 307) × 0.5 = 73.5 gives 73.
        drawImage(cairo, picture, static_cast<int>((kEditorWidth - cairo_image_surface_get_width(picture)) * 0.5), 130);
    }
    drawImage(cairo, images(Deliverable::Plugin, 607), 15, 305);
}

void drawHostPreview(cairo_t* cairo, const ImageLookup& images)
{
    fillBox(cairo, {0, 0, kEditorWidth, kHostPreviewHeight}, rgb(0, 0, 0));
    fillBox(cairo, {10, 10, 205, 21}, rgb(40, 40, 40));
    drawText(cairo, "Interview_final.wav", kViewFont, palette::kText, {14, 10, 201, 21}, Align::Left);
    // One image serves several buttons, which differ only in label, pressed and enabled state.
    cairo_surface_t* button = images(Deliverable::Host, 204);
    cairo_surface_t* wide = images(Deliverable::Host, 207);
    drawPushButton(cairo, button, 220, 10, "Choose", false, false);
    drawPushButton(cairo, button, 335, 10, "Settings", true, true);
    drawPushButton(cairo, wide, 30, 40, "Analyze", false, false);
    drawPushButton(cairo, images(Deliverable::Host, 210), 192, 40, "Abort", false, true);
    drawMenuWithText(cairo, images(Deliverable::Host, 209), 274, 40, "Analyze & Process");

    // Some rows of the settings page, 75 pixels lower than in the window.
    const double top = 75;
    cairo_surface_t* onOff = images(Deliverable::Host, 206);
    drawText(cairo, "Watch Folder Mode", kViewFont, palette::kText, {30, top + 10, 150, 21}, Align::Left);
    drawText(cairo, "Enable", kViewFont, palette::kText, {250, top + 10, 50, 21}, Align::Left);
    // Frame 1 of the on/off image is the lit state; the second switch below uses frame 0, off.
    drawFrame(cairo, onOff, 2, 1, 320, top + 12);
    drawText(cairo, "When file is added:", kViewFont, palette::kText, {30, top + 40, 160, 21}, Align::Left);
    drawMenuWithText(cairo, images(Deliverable::Host, 202), 200, top + 40, "Analyze & Process");
    drawText(cairo, "If file exists in destination folder", kViewFont, palette::kText, {30, top + 70, 170, 21},
             Align::Left);
    drawMenuWithText(cairo, images(Deliverable::Host, 201), 200, top + 70, "Rename");
    drawText(cairo, "Add warning to file name", kViewFont, palette::kText, {30, top + 100, 210, 21}, Align::Left);
    drawFrame(cairo, onOff, 2, 0, 260, top + 102);
    drawPushButton(cairo, button, 335, top + 100, "Choose", false, true);
}

} // namespace mivoresources
