// An OpenGL context of its own for one view, drawing into an offscreen buffer that is read back
// into a Cairo image.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace mivogl {

// A compatibility-profile context, so that OpenGL 1.x calls (immediate mode, display lists,
// glDrawPixels, the raster position) work, drawing into a pbuffer of a fixed size with 8-bit red,
// green and blue and no alpha, depth or stencil buffer: an opaque picture, as a window's would be.
//
// It runs on EGL's surfaceless Mesa platform, which needs no display server. With the environment
// variable LIBGL_ALWAYS_SOFTWARE=1 Mesa draws with its software rasteriser (llvmpipe), so that the
// pixels do not depend on a GPU.
//
// Contexts share nothing: display lists and textures belong to the context that made them. Any
// number may live in one process; they share the EGL display, which is set up with the first
// context and kept until the process ends.
//
// Threads: a context is current on at most one thread at a time; use each from one thread (the
// GUI thread). Creation and destruction may happen on any thread.
class OffscreenGlContext {
public:
    // A context drawing into a buffer of widthInPixels x heightInPixels (both 1 or more). Null when
    // EGL or OpenGL cannot start (no EGL library or driver, no surfaceless platform, no matching
    // configuration, a refused size); nothing is printed, and a caller then simply draws nothing.
    static std::unique_ptr<OffscreenGlContext> create(int widthInPixels, int heightInPixels);

    ~OffscreenGlContext();
    OffscreenGlContext(const OffscreenGlContext&) = delete;
    OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

    int getWidth() const noexcept { return width_; }
    int getHeight() const noexcept { return height_; }

    // Makes this context current on the calling thread (in place of any other); cheap when it
    // already is. False when EGL refuses.
    bool makeCurrent() noexcept;
    // True when this context is current on the calling thread.
    bool isCurrent() const noexcept;
    // Leaves the calling thread without a current context, when this one is current there.
    void release() noexcept;

    // Finishes the drawing and copies the buffer into `image`, a Cairo ARGB32 image surface of the
    // context's size: top row first, alpha premultiplied. Makes this context current. False, with
    // `image` untouched, when it is not such a surface or the context cannot be made current.
    // Allocates only on the first call (a buffer of one frame, kept).
    bool readPixels(cairo_surface_t* image);

    // What GL_VERSION and GL_RENDERER say, e.g. "4.5 (Compatibility Profile) Mesa 22.3.6" and
    // "llvmpipe (LLVM 15.0.6, 256 bits)"; empty when the context cannot be made current.
    std::string getVersionText();
    std::string getRendererText();
    // True when the context runs the compatibility profile, in which OpenGL 1.x calls work.
    bool isCompatibilityProfile();

private:
    struct Handles;
    OffscreenGlContext(std::unique_ptr<Handles> handles, int width, int height);

    std::unique_ptr<Handles> handles_;
    int width_;
    int height_;
    std::vector<unsigned char> readBuffer_; // one frame as OpenGL returns it, bottom row first
};

} // namespace mivogl
