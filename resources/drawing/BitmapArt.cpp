/*
 * Draws one table entry into a new transparent image of exactly its size, handing the Cairo
 * context to the plug-in or the host drawing according to the entry's deliverable, and builds the
 * name that messages use for an entry.
 */
#include "BitmapArt.h"

#include "HostArt.h"
#include "PluginArt.h"

#include <stdexcept>

namespace mivoresources {

SurfacePtr renderImage(const BitmapSpec& spec)
{
    SurfacePtr image = makeImage(spec.widthInPixels, spec.heightInPixels);
    ContextPtr cairo(cairo_create(image.get()));
    if (spec.deliverable == Deliverable::Plugin) {
        drawPluginImage(cairo.get(), spec);
    } else {
        drawHostImage(cairo.get(), spec);
    }
    // Cairo keeps the first error on the context, so this one check after drawing catches a
    // failure from any earlier step.
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(describe(spec) + ": drawing failed: " + cairo_status_to_string(cairo_status(cairo.get())));
    }
    // Flushing finishes any pending drawing before callers read the surface's pixels.
    cairo_surface_flush(image.get());
    return image;
}

std::string describe(const BitmapSpec& spec)
{
    // Any deliverable other than Plugin is named as MivoHost.
    const std::string owner = spec.deliverable == Deliverable::Plugin ? "plug-in" : "MivoHost";
    if (spec.kind == ImageKind::Icon) {
        return owner + " icon " + std::to_string(spec.id) + " (" + std::to_string(spec.widthInPixels) + " px)";
    }
    return owner + " bitmap " + std::to_string(spec.id);
}

} // namespace mivoresources
