#pragma once

// The product editor as a test meets it: made with a fake controller, its control set built, and
// opened in an offscreen window, so what it shows can be probed; with a radar handed to the control
// set as the open editor does.

#include "BKVuRadar.h"
#include "CSRVMivoCtrlSet.h"
#include "CSRVMivoGUIContainer.h"
#include "CSRVMivoGUIEditor.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"

#include "EditorTestSupport.h"
#include "GuiEditorTestSupport.h"
#include "PixelProbe.h"
#include "RadarTestSupport.h"

#include "CBitmap.h"
#include "CFrame.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace editortest {

// Where the settings panel lies in the editor, and a rectangle of it in editor pixels.
inline constexpr int kPanelTop = 190;

inline pixelprobe::PixelRect pixelRectOf(const mivokit::CRect& rect, int dy = 0)
{
    return {static_cast<int>(rect.left), static_cast<int>(rect.top) + dy, static_cast<int>(rect.right),
            static_cast<int>(rect.bottom) + dy};
}

// The pixel of a bitmap's (first) image.
inline pixelprobe::Rgba bitmapPixel(const mivokit::CBitmap& bitmap, int x, int y)
{
    return pixelprobe::pixelAt(bitmap.getRepresentation(0).image, x, y);
}

// What lies under a view of the open editor at (x, y): the background, or where the radar's view
// lies (5, 30)-(450, 181), the radar's picture, black until it first paints.
inline pixelprobe::Rgba underlay(const mivokit::CBitmap& background, int x, int y)
{
    if (x >= 5 && x < 450 && y >= 30 && y < 181) {
        return {0, 0, 0, 255};
    }
    return bitmapPixel(background, x, y);
}

// Public throughout, so that the cases of parameterised tests can reach it.
class ProductEditorFixture : public testing::Test {
public:
    ProductEditorFixture()
    {
        registerProductBitmaps();
        editor = std::make_unique<CSRVMivoGUIEditor>(nullptr, std::make_unique<FakeController>());
        editor->createControlSet(0);
    }
    ~ProductEditorFixture() override
    {
        if (editor != nullptr && editor->getControlSet() != nullptr) {
            editor->getControlSet()->takeRadar();
        }
        radar.reset();
        editor.reset();
    }

    // Opens the editor in the offscreen window; the first idle is not run, so no value is read.
    void open() { ASSERT_TRUE(editor->open(window.getHandle())); }
    // Makes the radar as the open editor does and hands it to the control set.
    void giveRadar()
    {
        radar = radartest::makeRadar(editor->getFrame());
        radar->setVisible(true);
        set().setRadar(radar.get());
    }

    CSRVMivoCtrlSet& set() { return *editor->getControlSet(); }
    FakeController& fake() { return static_cast<FakeController&>(*editor->getController()); }
    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }
    cairo_surface_t* image() { return platform().getImage(); }
    pixelprobe::Rgba at(int x, int y) { return pixelprobe::pixelAt(image(), x, y); }
    mivokit::CBitmap& bitmap(std::int32_t id) { return *CSRVMivoGUIEditor::getSharedContainer()->findBitmap(id); }

    // The plug-in's value of a parameter or status position reaching the open editor.
    void show(ProductParameter parameter, float value) { editor->setParameter(parameterId(parameter), value); }
    void show(ProductStatus status, float value) { editor->setParameter(statusIndex(status), value); }

    // The registered control of a parameter or status position, or of a command tag.
    template <class Control = mivokit::CControl>
    Control* control(std::int32_t tag)
    {
        return dynamic_cast<Control*>(set().find(tag));
    }

    // The editor's rectangle of a control, in editor pixels (the settings panel's controls lie in
    // the panel).
    pixelprobe::PixelRect editorRectOf(const mivokit::CView& view)
    {
        const int dy = view.getParentView() == set().getSettingsPanel() ? kPanelTop : 0;
        return pixelRectOf(view.getViewSize(), dy);
    }

    // Writes the editor's image under png/ in the test's build folder and answers its path.
    std::filesystem::path savePng(const std::string& name)
    {
        const std::filesystem::path folder = std::filesystem::current_path() / "png";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / (name + ".png");
        EXPECT_TRUE(platform().savePng(file));
        return file;
    }

    mivokit::OffscreenWindow window; // outlives the editor's frame
    std::unique_ptr<CSRVMivoGUIEditor> editor;
    std::unique_ptr<BKVuRadar> radar;
};

} // namespace editortest
