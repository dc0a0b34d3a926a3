#include "OffscreenGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace mivogl {

namespace {

bool hasExtension(const char* list, std::string_view name)
{
    if (list == nullptr) {
        return false;
    }
    std::string_view rest(list);
    while (!rest.empty()) {
        const std::size_t end = rest.find(' ');
        if (rest.substr(0, end) == name) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return false;
}

EGLDisplay openSurfacelessDisplay()
{
    // EGL_NO_DISPLAY asks for the client extensions: the platforms this EGL library offers.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_EXT_platform_base") ||
        !hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return EGL_NO_DISPLAY;
    }
    return display;
}

// The display of Mesa's surfaceless platform, shared by every context of the process: set up
// with the first context and kept until the process ends (or EGL_NO_DISPLAY, for good, when it
// cannot start). It is never terminated: eglTerminate unloads the driver, so that the next editor
// to open would load and set it up again, and the unloaded driver leaves memory behind that
// nothing can free any more.
EGLDisplay sharedDisplay()
{
    static const EGLDisplay display = openSurfacelessDisplay();
    return display;
}

EGLint configAttribute(EGLDisplay display, EGLConfig config, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

// A pbuffer configuration for desktop OpenGL with 8-bit red, green and blue: preferably one with
// no alpha, depth or stencil (an opaque picture, as a window's without alpha), else the first
// with 8-bit colour. False when there is none.
bool chooseConfig(EGLDisplay display, EGLConfig& chosen)
{
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                             EGL_BLUE_SIZE,    8,               EGL_NONE};
    EGLint count = 0;
    if (eglChooseConfig(display, wanted, nullptr, 0, &count) != EGL_TRUE || count <= 0) {
        return false;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    if (eglChooseConfig(display, wanted, configs.data(), count, &count) != EGL_TRUE) {
        return false;
    }
    configs.resize(static_cast<std::size_t>(count));
    bool found = false;
    for (EGLConfig config : configs) {
        const bool eightBitColour = configAttribute(display, config, EGL_RED_SIZE) == 8 &&
                                    configAttribute(display, config, EGL_GREEN_SIZE) == 8 &&
                                    configAttribute(display, config, EGL_BLUE_SIZE) == 8;
        if (!eightBitColour) {
            continue;
        }
        const bool bare = configAttribute(display, config, EGL_ALPHA_SIZE) == 0 &&
                          configAttribute(display, config, EGL_DEPTH_SIZE) == 0 &&
                          configAttribute(display, config, EGL_STENCIL_SIZE) == 0;
        if (bare) {
            chosen = config;
            return true;
        }
        if (!found) {
            chosen = config;
            found = true;
        }
    }
    return found;
}

// Scales a colour channel by alpha, rounding to nearest, as Cairo's premultiplied images hold it.
std::uint32_t premultiply(std::uint32_t channel, std::uint32_t alpha)
{
    const std::uint32_t product = channel * alpha + 128;
    return (product + (product >> 8)) >> 8;
}

} // namespace

struct OffscreenGlContext::Handles {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles()
    {
        if (display == EGL_NO_DISPLAY) {
            return;
        }
        if (context != EGL_NO_CONTEXT) {
            if (eglGetCurrentContext() == context) {
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
            eglDestroyContext(display, context);
        }
        if (surface != EGL_NO_SURFACE) {
            eglDestroySurface(display, surface);
        }
    }
};

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::create(int widthInPixels, int heightInPixels)
{
    if (widthInPixels < 1 || heightInPixels < 1) {
        return nullptr;
    }
    auto handles = std::make_unique<Handles>();
    handles->display = sharedDisplay();
    if (handles->display == EGL_NO_DISPLAY) {
        return nullptr;
    }
    EGLConfig config{};
    if (!chooseConfig(handles->display, config) || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return nullptr;
    }
    const EGLint size[] = {EGL_WIDTH, widthInPixels, EGL_HEIGHT, heightInPixels, EGL_NONE};
    handles->surface = eglCreatePbufferSurface(handles->display, config, size);
    if (handles->surface == EGL_NO_SURFACE) {
        return nullptr;
    }
    // No attributes: OpenGL 1.0 or later, which Mesa answers with its compatibility profile.
    handles->context = eglCreateContext(handles->display, config, EGL_NO_CONTEXT, nullptr);
    if (handles->context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    return std::unique_ptr<OffscreenGlContext>(
        new OffscreenGlContext(std::move(handles), widthInPixels, heightInPixels));
}

OffscreenGlContext::OffscreenGlContext(std::unique_ptr<Handles> handles, int width, int height)
    : handles_(std::move(handles)), width_(width), height_(height)
{
}

OffscreenGlContext::~OffscreenGlContext() = default;

bool OffscreenGlContext::makeCurrent() noexcept
{
    if (isCurrent()) {
        return true;
    }
    // The current context is kept per client API: make it current as a desktop OpenGL context.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return false;
    }
    return eglMakeCurrent(handles_->display, handles_->surface, handles_->surface, handles_->context) == EGL_TRUE;
}

bool OffscreenGlContext::isCurrent() const noexcept
{
    return eglGetCurrentContext() == handles_->context;
}

void OffscreenGlContext::release() noexcept
{
    if (isCurrent()) {
        eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

bool OffscreenGlContext::readPixels(cairo_surface_t* image)
{
    if (image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_width(image) != width_ || cairo_image_surface_get_height(image) != height_) {
        return false;
    }
    if (!makeCurrent()) {
        return false;
    }
    const std::size_t pixelCount = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    readBuffer_.resize(pixelCount * 4);
    // BGRA as 8_8_8_8_REV packs each pixel as the 32-bit word A R G B, high byte first: Cairo's
    // ARGB32 in native byte order. Rows arrive tightly packed, bottom row first.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, readBuffer_.data());
    glPopClientAttrib();

    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height_; ++y) {
        const unsigned char* source = readBuffer_.data() + static_cast<std::size_t>(height_ - 1 - y) * width_ * 4;
        unsigned char* target = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width_; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, source + 4 * x, 4);
            const std::uint32_t alpha = pixel >> 24;
            if (alpha != 255) {
                pixel = (alpha << 24) | (premultiply((pixel >> 16) & 0xff, alpha) << 16) |
                        (premultiply((pixel >> 8) & 0xff, alpha) << 8) | premultiply(pixel & 0xff, alpha);
            }
            std::memcpy(target + 4 * x, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(image);
    return true;
}

namespace {

std::string glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

} // namespace

std::string OffscreenGlContext::getVersionText()
{
    return makeCurrent() ? glText(GL_VERSION) : std::string();
}

std::string OffscreenGlContext::getRendererText()
{
    return makeCurrent() ? glText(GL_RENDERER) : std::string();
}

bool OffscreenGlContext::isCompatibilityProfile()
{
    if (!makeCurrent()) {
        return false;
    }
    // GL_VERSION starts with "major.minor"; profiles start with 3.2, and before that every
    // context runs the calls of 1.x.
    int major = 0;
    int minor = 0;
    if (std::sscanf(glText(GL_VERSION).c_str(), "%d.%d", &major, &minor) != 2) {
        return false;
    }
    if (major < 3 || (major == 3 && minor < 2)) {
        return true;
    }
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
}

} // namespace mivogl
