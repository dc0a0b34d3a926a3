#pragma once

// AppEditor opened in an offscreen window over the real job core: the recording fake of the
// plug-in, a scripted file chooser and message box, a recording file manager, windows controller
// and usage-event sink, and folders of its own. The test's thread constructs the editor, so it is
// the GUI thread; idle() stands for the main window's 20 ms timer.

#include "AppCoreTestSupport.h"
#include "AppEditor.h"
#include "CKickTextButton.h"
#include "HostBitmaps.h"
#include "HostSettings.h"
#include "ISRVWindowsController.h"
#include "MainWindowLayout.h"
#include "ScriptedFileChooser.h"
#include "ScriptedMessageBox.h"

#include "CTextLabel.h"
#include "CViewContainer.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace appeditortest {

class RecordingWindows : public ISRVWindowsController
{
public:
    void showPluginWindow(bool show) override { calls.push_back(show ? "show plug-in" : "hide plug-in"); }
    void enablePluginWindow(bool enable) override { calls.push_back(enable ? "enable plug-in" : "disable plug-in"); }
    void setAlwaysOnTop(bool on) override { calls.push_back(on ? "on top" : "not on top"); }
    std::vector<std::string> calls;
};

// The hosted plug-in editor's size (its background bitmap) with the strip above it.
inline constexpr mivokit::CRect kEditorRect(0, 0, 454, 375 + 75);

class EditorHarness
{
public:
    // The settings as a fresh start would have them, with this harness's folders; adjust changes
    // them before the editor opens.
    explicit EditorHarness(const std::function<void(HostSettings&)>& adjust = {})
    {
        mivoresources::registerHostBitmaps();
        settings.sourceFolder = folders.source();
        settings.tempFolder = folders.temp();
        settings.destFolder = folders.destination();
        settings.whenAddedAction = kWhenAddedShowOnly;
        if (adjust) {
            adjust(settings);
        }
        services.fileChooser = &chooser;
        services.messageBox = &boxes;
        services.usageEvents = &events;
        services.outputFinisher = &finisher;
        services.reveal = [this](std::string_view path) {
            std::lock_guard lock(mutex_);
            revealed.emplace_back(path);
            return revealAnswer;
        };
        editor = std::make_unique<AppEditor>(&effect.effect, &settings, services);
        editor->setRect(kEditorRect);
        opened = editor->open(window.getHandle());
        editor->setWindowsController(&windows);
        editor->setGuiReady();
    }
    ~EditorHarness()
    {
        if (editor) {
            editor->close();
        }
    }

    AppEditor& ed() { return *editor; }
    AppCore& core() { return editor->core(); }
    AppEditorViews& views() { return editor->views(); }
    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }
    pixelprobe::Rgba at(int x, int y) { return pixelprobe::pixelAt(platform().getImage(), x, y); }

    mivokit::CControl* control(std::int32_t tag) { return views().findControl(tag); }
    CKickTextButton* button(std::int32_t tag) { return views().findButton(tag); }
    std::string fileInfo() { return dynamic_cast<mivokit::CTextLabel*>(control(kTagFileInfo))->getText(); }
    // Where a view lies in the window.
    mivokit::CRect frameRect(const mivokit::CView& view)
    {
        mivokit::CRect local = view.getViewSize();
        const mivokit::CPoint topLeft = view.getParentView()->localToFrame(local.getTopLeft());
        local.moveTo(topLeft);
        return local;
    }
    // A click in the middle of the control, as the user makes it.
    void click(std::int32_t tag) { platform().click(frameRect(*control(tag)).getCenter()); }
    // What a push button reports when clicked, without the mouse (also while it takes none).
    void push(std::int32_t tag)
    {
        mivokit::CControl* pushed = control(tag);
        pushed->setValue(1.0f);
        editor->valueChanged(pushed);
        pushed->setValue(0.0f);
        editor->valueChanged(pushed);
    }
    // A settings control changed by the user to a normalised value.
    void change(std::int32_t tag, float value)
    {
        mivokit::CControl* changed = control(tag);
        changed->setValueNormalized(value);
        editor->valueChanged(changed);
    }
    // Idles every 10 ms until condition holds; false after seconds.
    bool idleUntil(const std::function<bool()>& condition, int seconds = 30)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            editor->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::vector<std::int32_t> eventCodes() const
    {
        std::vector<std::int32_t> codes;
        for (const auto& event : events.events()) {
            codes.push_back(event.code);
        }
        return codes;
    }
    // Chooses a 20 s source and starts a job with the action button `actionTag`, every block of it
    // held 2 ms (seconds a pass unless aborted); true once its first block is being processed.
    bool startSlowJob(std::int32_t actionTag)
    {
        auto running = std::make_shared<std::atomic<bool>>(false);
        effect.onProcess = [running] {
            *running = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        chooser.answer({writeSource("Long.wav", 48000 * 20)});
        click(kTagChooseFiles);
        click(actionTag);
        return idleUntil([&running] { return running->load(); });
    }
    // A 24-bit WAV of the ramp pattern in Source.
    std::string writeSource(const std::string& name, std::int64_t frames = 4800, int channels = 2)
    {
        const std::string path = folders.source(name);
        writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, channels, 48000, frames);
        return path;
    }

    CoreFolders folders;
    HostSettings settings;
    FakeMv6nEffect effect;
    mivodesktop::ScriptedFileChooser chooser;
    mivodesktop::ScriptedMessageBox boxes;
    RecordingUsageEvents events;
    MovingFinisher finisher{folders.out()};
    RecordingWindows windows;
    std::vector<std::string> revealed;
    bool revealAnswer = true;
    AppEditorServices services;
    mivokit::OffscreenWindow window;
    std::unique_ptr<AppEditor> editor;
    bool opened = false;

private:
    std::mutex mutex_;
};

} // namespace appeditortest
