#pragma once

// Reading what was drawn into an offscreen Cairo ARGB32 image: the colour at a point, colours
// within a tolerance, the bounding box of the ink inside a rectangle, and a PNG of the image when a
// check fails (or always, with MIVO_KEEP_PNG=1 in the environment) to look at.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace pixelprobe {

// Straight (not premultiplied) colour channels, 0 to 255.
struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// A rectangle of pixels: left and top included, right and bottom excluded.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return width() <= 0 || height() <= 0; }
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
    bool operator==(const PixelRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PixelRect& r)
{
    return out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// The colour of the pixel at (x, y) of an ARGB32 image, un-premultiplied.
inline Rgba pixelAt(cairo_surface_t* image, int x, int y)
{
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(image) || y >= cairo_image_surface_get_height(image)) {
        ADD_FAILURE() << "probe at (" << x << ", " << y << ") lies outside the image";
        return {0, 0, 0, 0};
    }
    cairo_surface_flush(image);
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    std::uint32_t argb = 0;
    std::copy_n(row + 4 * x, 4, reinterpret_cast<unsigned char*>(&argb)); // native-endian word
    const int a = static_cast<int>(argb >> 24);
    auto channel = [a](std::uint32_t premultiplied) {
        return a == 0 ? 0 : static_cast<int>((premultiplied * 255 + a / 2) / a);
    };
    return {channel((argb >> 16) & 0xff), channel((argb >> 8) & 0xff), channel(argb & 0xff), a};
}

// Every channel within `tolerance` of the expected value.
inline bool near(const Rgba& actual, const Rgba& expected, int tolerance)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

inline ::testing::AssertionResult colourNear(const Rgba& actual, const Rgba& expected, int tolerance)
{
    if (near(actual, expected, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

// The colour at (x, y) is within `tolerance` of `expected`.
inline ::testing::AssertionResult pixelNear(cairo_surface_t* image, int x, int y, const Rgba& expected, int tolerance)
{
    ::testing::AssertionResult result = colourNear(pixelAt(image, x, y), expected, tolerance);
    if (!result) {
        result << " at (" << x << ", " << y << ")";
    }
    return result;
}

// The smallest rectangle holding every pixel inside `area` for which `test(colour)` holds; empty
// (all zero) when there is none.
template <class Test>
PixelRect boxOf(cairo_surface_t* image, const PixelRect& area, Test&& test)
{
    PixelRect box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (test(pixelAt(image, x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box.empty() ? PixelRect{} : box;
}

// The ink box: where the colour is not within `tolerance` of `background`.
inline PixelRect inkBox(cairo_surface_t* image, const PixelRect& area, const Rgba& background, int tolerance = 0)
{
    return boxOf(image, area, [&](const Rgba& c) { return !near(c, background, tolerance); });
}

// The runs of rows of `area` that hold ink (a colour more than `tolerance` from `background`),
// each with the box of its ink: one per line of text.
inline std::vector<PixelRect> inkBands(cairo_surface_t* image, const PixelRect& area, const Rgba& background, int tolerance = 40)
{
    std::vector<PixelRect> bands;
    bool inBand = false;
    for (int y = area.top; y < area.bottom; ++y) {
        const PixelRect row = inkBox(image, {area.left, y, area.right, y + 1}, background, tolerance);
        if (row.empty()) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.push_back(row);
            inBand = true;
            continue;
        }
        PixelRect& band = bands.back();
        band = {std::min(band.left, row.left), band.top, std::max(band.right, row.right), y + 1};
    }
    return bands;
}

// Where the colour is within `tolerance` of `colour`.
inline PixelRect colourBox(cairo_surface_t* image, const PixelRect& area, const Rgba& colour, int tolerance = 0)
{
    return boxOf(image, area, [&](const Rgba& c) { return near(c, colour, tolerance); });
}

// Counts the pixels inside `area` for which `test(colour)` holds.
template <class Test>
int countPixels(cairo_surface_t* image, const PixelRect& area, Test&& test)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += test(pixelAt(image, x, y)) ? 1 : 0;
        }
    }
    return count;
}

// An offscreen ARGB32 image filled with one colour, owned by the test.
class TestImage {
public:
    TestImage(int width, int height, const Rgba& background)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    {
        cairo_t* cairo = cairo_create(surface_);
        cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cairo, background.r / 255.0, background.g / 255.0, background.b / 255.0,
                              background.a / 255.0);
        cairo_paint(cairo);
        cairo_destroy(cairo);
    }
    ~TestImage() { cairo_surface_destroy(surface_); }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    cairo_surface_t* surface() const { return surface_; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    Rgba at(int x, int y) const { return pixelAt(surface_, x, y); }
    PixelRect bounds() const { return {0, 0, width(), height()}; }

private:
    cairo_surface_t* surface_;
};

// Writes the image as png/<test name><suffix>.png under the working directory (the test's build
// folder) when the running test has failed by the time this guard ends, or always when
// MIVO_KEEP_PNG is set. The path is printed.
class PngOnFailure {
public:
    explicit PngOnFailure(cairo_surface_t* image, std::string suffix = "") : image_(image), suffix_(std::move(suffix)) {}
    explicit PngOnFailure(const TestImage& image, std::string suffix = "") : PngOnFailure(image.surface(), std::move(suffix)) {}
    PngOnFailure(const PngOnFailure&) = delete;
    PngOnFailure& operator=(const PngOnFailure&) = delete;

    ~PngOnFailure()
    {
        if (!::testing::Test::HasFailure() && std::getenv("MIVO_KEEP_PNG") == nullptr) {
            return;
        }
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name() + suffix_;
        std::replace(name.begin(), name.end(), '/', '_');
        const std::filesystem::path folder = std::filesystem::current_path() / "png";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::filesystem::path file = folder / (name + ".png");
        cairo_surface_flush(image_);
        if (cairo_surface_write_to_png(image_, file.c_str()) == CAIRO_STATUS_SUCCESS) {
            std::cerr << "Image written to " << file.string() << "\n";
        }
    }

private:
    cairo_surface_t* image_;
    std::string suffix_;
};

} // namespace pixelprobe
