// The images put together as the editor, the about box and MivoHost's main window place them,
// with sample texts in the views' fonts: for the contact sheet, to judge the images in use.
#pragma once

#include "BitmapTable.h"

#include <cairo.h>

#include <functional>

namespace mivoresources {

// The decoded image of a bitmap id of the deliverable, or null when there is none.
using ImageLookup = std::function<cairo_surface_t*(Deliverable, std::int32_t id)>;

inline constexpr double kEditorWidth = 454;
inline constexpr double kEditorHeight = 375;
inline constexpr double kHostPreviewHeight = 75 + 130;

// Each draws with its top left corner at the origin of the context.
void drawEditorPreview(cairo_t* cairo, const ImageLookup& images);
void drawAboutPreview(cairo_t* cairo, const ImageLookup& images);
// MivoHost's main strip while a job runs, and some rows of its settings page.
void drawHostPreview(cairo_t* cairo, const ImageLookup& images);

} // namespace mivoresources
