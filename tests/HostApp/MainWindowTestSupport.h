#pragma once

// The main window's view tree opened in an offscreen window over a fake AppEditor: no plug-in, no
// threads. The fake records the usage events and the files it is handed.

#include "AppEditorViews.h"
#include "CKickTextButton.h"
#include "DnDContainer.h"
#include "HostBitmaps.h"
#include "IAppEditorState.h"
#include "MainWindowLayout.h"

#include "CFrame.h"
#include "IControlListener.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include "EmbeddedImageProbe.h"
#include "KitTestSupport.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hostwindowtest {

class FakeEditorState : public IAppEditorState {
public:
    bool isWatchMode() const override { return watchMode; }
    bool isSettingsShown() const override { return settingsShown; }
    bool isBusy() const override { return busy; }
    bool isAnalyzeRequested() const override { return analyzeRequest; }
    bool isProcessRequested() const override { return processRequest; }
    void requestAbort() override { abortRequest = true; }

    bool reportUsageEvent(std::int32_t code, const std::string& text) override
    {
        usageEvents.emplace_back(code, text);
        return true;
    }
    void acceptFiles(const std::vector<std::string>& paths, bool fromWatchFolder) override
    {
        accepted.push_back(paths);
        acceptedFromWatchFolder.push_back(fromWatchFolder);
    }

    std::atomic<bool> watchMode{false};
    std::atomic<bool> settingsShown{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> analyzeRequest{false};
    std::atomic<bool> processRequest{false};
    std::atomic<bool> abortRequest{false};

    std::vector<std::pair<std::int32_t, std::string>> usageEvents;
    std::vector<std::vector<std::string>> accepted;
    std::vector<bool> acceptedFromWatchFolder;
};

// Records the tags of the controls that report a value, with the value.
class RecordingListener : public mivokit::IControlListener {
public:
    void valueChanged(mivokit::CControl* control) override
    {
        changes.emplace_back(control->getTag(), control->getValue());
    }
    std::vector<std::pair<std::int32_t, float>> changes;
};

// The hosted plug-in editor's size (its background bitmap) with the strip above it.
inline constexpr mivokit::CRect kWindowRect(0, 0, 454, 375 + 75);

// The tree open in an offscreen window, on MivoHost's own bitmaps.
class MainWindowFixture : public testing::Test {
protected:
    MainWindowFixture()
    {
        mivoresources::registerHostBitmaps();
        EXPECT_TRUE(views.open(window.getHandle(), kWindowRect, state, &listener));
    }

    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }
    cairo_surface_t* image() { return platform().getImage(); }
    pixelprobe::Rgba at(int x, int y) { return pixelprobe::pixelAt(image(), x, y); }

    // What a person sees on the settings page: the strip hidden (the plug-in editor's window,
    // which is not here, too).
    void showSettingsPage()
    {
        views.mainStrip->setVisible(false);
        state.settingsShown = true;
    }

    mivokit::OffscreenWindow window;
    FakeEditorState state;
    RecordingListener listener;
    AppEditorViews views;
};

// A host bitmap decoded straight from its PNG bytes, as the reference the window is compared with.
inline resourcetest::DecodedImage hostBitmap(int id, int frameCount)
{
    return resourcetest::DecodedImage(resourcetest::embeddedPng(resourcetest::Owner::Host, id), frameCount);
}

} // namespace hostwindowtest
