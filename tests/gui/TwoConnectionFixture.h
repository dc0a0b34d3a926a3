#pragma once

// A host window on one X connection with the demo editor's frame open inside it on a second one,
// pumped by the test.

#include "DemoEditor.h"
#include "DemoHost.h"
#include "GuiTools.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace guitest {

inline pixelprobe::Rgba rgba(const mivokit::CColor& c)
{
    return {c.red, c.green, c.blue, 255};
}

inline pixelprobe::Rgba rgbaOf(std::uint32_t pixel)
{
    return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
            static_cast<int>(pixel & 0xff), 255};
}

class TwoConnections : public testing::Test {
protected:
    TwoConnections() : host(guidemo::DemoEditor::kWidth, guidemo::DemoEditor::kHeight) {}

    void SetUp() override
    {
        ASSERT_TRUE(host.isOpen()) << "no X server: these tests run under run-under-xvfb.sh";
        ASSERT_TRUE(editor.open(host.getEditorWindow()));
        ASSERT_TRUE(pumpUntil([&] { return host.isShown() && frame().hasBeenShown(); }));
    }

    mivokit::XcbPlatformFrame& frame() { return *editor.getPlatformFrame(); }

    // Pumps the host and the editor's frame until `done()` holds; false when kPatience passed
    // first. The frame may close meanwhile.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            host.pump();
            editor.getFrame().pump();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::vector<mivokit::XcbEventSource*> sources{&host};
            if (mivokit::XcbPlatformFrame* platform = editor.getPlatformFrame()) {
                sources.push_back(platform);
            }
            mivokit::waitForEvents(sources, 20);
        }
    }

    // Lets both connections settle: whatever either sent has been handled by the server, and
    // whatever came back has been pumped.
    void settle()
    {
        for (int round = 0; round < 2; ++round) {
            host.getConnection().sync();
            if (mivokit::XcbPlatformFrame* platform = editor.getPlatformFrame()) {
                platform->sync();
            }
            host.pump();
            editor.getFrame().pump();
        }
    }

    // The screen's pixels of `window` once both connections have settled.
    mivokit::CairoSurfacePtr image(xcb_window_t window)
    {
        settle();
        return screenshot(window);
    }

    // Moves the pointer to (x, y) of `window` and runs the xdotool commands after it there.
    bool at(xcb_window_t window, int x, int y, const std::vector<std::string>& commands)
    {
        std::vector<std::string> arguments{"mousemove", "--window", std::to_string(window), std::to_string(x),
                                           std::to_string(y)};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        return xdotool(arguments);
    }

    bool clickAt(xcb_window_t window, int x, int y) { return at(window, x, y, {"click", "1"}); }

    guidemo::DemoHost host;
    guidemo::DemoEditor editor;
};

} // namespace guitest
