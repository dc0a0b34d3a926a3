// The view that shows the loudness radar inside the editor frame.
#pragma once

#include "CBitmap.h"
#include "CView.h"
#include "CairoHandles.h"
#include "OffscreenGlContext.h"

#include <memory>

// Owns the radar's OpenGL context, whose buffer has the view's size in pixels, and shows the
// image last read from it. The radar draws with OpenGL, then hands the result over with
// showRenderedImage(); the frame draws the view in its ordinary draw pass.
//
// Until a first image is shown, and when the context could not be made, the view is black, as the
// radar's own window would be. Being a view, it is drawn in the order of its container: keep it
// the container's topmost child so that no other view paints over the radar.
// GUI thread only.
class RadarView : public mivokit::CView {
public:
    // A view of `size` (kit pixels; its width and height, rounded, give the buffer's pixels) with
    // its context made at once.
    explicit RadarView(const mivokit::CRect& size);
    ~RadarView() override;
    RadarView(const RadarView&) = delete;
    RadarView& operator=(const RadarView&) = delete;

    // Views with a context of their own are not copied.
    mivokit::CView* newCopy() const override { return nullptr; }

    // Makes the context when there is none, and makes it current. False when OpenGL cannot start.
    bool createContext();
    // Deletes the context (with everything made in it). The image shown stays.
    void destroyContext();
    // Makes the context current; false without a context or when that fails.
    bool makeContextCurrent();
    // The context, or null.
    mivogl::OffscreenGlContext* getContext() const noexcept { return context_.get(); }

    // Reads what the context has drawn as the image to show, and asks the frame to draw the view
    // again. Nothing happens without a context.
    void showRenderedImage();
    // The image shown (ARGB32, the buffer's size), or null before the first one.
    cairo_surface_t* getImage() const noexcept { return image_.get(); }

    void draw(mivokit::CDrawContext& context) override;

private:
    std::unique_ptr<mivogl::OffscreenGlContext> context_;
    mivokit::CairoSurfacePtr image_;
    mivokit::SharedPointer<mivokit::CBitmap> bitmap_; // draws image_
};
