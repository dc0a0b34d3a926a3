#pragma once

// Shared by the editor's tests: a control that counts its deletion, the product's bitmaps
// registered as the plug-in library registers them, the Target slider as the editor sets it up,
// PNG files written by a test, and the
// translucent-fill arithmetic the disabled look is checked against.

#include "CControl.h"
#include "CHorizontalSliderWithText.h"
#include "CSRVMivoGUIContainer.h"
#include "PluginBitmaps.h"

#include "KitTestSupport.h"
#include "PixelProbe.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& out, const GeometryRect& r)
{
    return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace editortest {

// A control that adds one to `*deleted` when it is deleted.
class CountedControl : public mivokit::CControl {
public:
    explicit CountedControl(int* deleted, const mivokit::CRect& size = mivokit::CRect(0, 0, 10, 10))
        : CControl(size), deleted_(deleted)
    {
    }
    ~CountedControl() override { ++*deleted_; }

private:
    int* deleted_;
};

// The plug-in's embedded bitmaps in the kit's resource table, as the plug-in library registers
// them when it is loaded. Registering again only puts the same entries back.
inline void registerProductBitmaps()
{
    mivoresources::registerPluginBitmaps();
}

// A product container with all thirteen bitmaps loaded.
inline std::unique_ptr<CSRVMivoGUIContainer> loadedProductContainer()
{
    registerProductBitmaps();
    auto container = std::make_unique<CSRVMivoGUIContainer>();
    container->loadAll();
    return container;
}

// The editor's value-bar colour: a translucent green.
inline constexpr mivokit::CColor kBarColour(30, 255, 176, 65);

// The Target slider (-32 to -12 LUFS in steps of 0.5) set up as the editor sets up its sliders:
// a value bar in kBarColour inside insets of 1, 2, 1 and 1 pixels, over `track` when given.
inline CHorizontalSliderWithText* makeTargetSlider(const mivokit::CRect& size, mivokit::CBitmap* track = nullptr)
{
    auto* slider = new CHorizontalSliderWithText(size, nullptr, 0, track, "Target", "LUFS", -32.0f, -12.0f, 0.5f,
                                                 mivokit::CSlider::kLeft);
    slider->setDrawStyle(mivokit::CSlider::kDrawValue);
    slider->setValueInsets(1, 2, 1, 1);
    slider->setValueColor(kBarColour);
    return slider;
}

// Writes a PNG of one solid colour, `width` x `height`, to `file`.
inline void writeSolidPng(const std::filesystem::path& file, int width, int height,
                          const mivokit::CColor& colour = mivokit::CColor(200, 40, 40))
{
    const std::vector<std::uint8_t> bytes = kittest::stackedPng(width, height, {colour});
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using kittest::compositeOver;

} // namespace editortest
