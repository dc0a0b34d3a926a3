// MivoHost's windows on X as the program makes them, run in this process on a thread of its own
// (the program's GUI thread) over a recording fake of the plug-in and a content of the test's own
// (a plain frame that records drops): the sizes and places of the windows, the shield over the
// editor's window, Escape over the plug-in editor, drops over the plug-in area, and the close
// through WM_DELETE_WINDOW with the settings written afterwards.

#include "Base64.h"
#include "FakeMv6nEffect.h"
#include "GuiTools.h"
#include "HostHome.h"
#include "HostMessageBoxes.h"
#include "HostSettings.h"
#include "IMainWindowContent.h"
#include "ISRVWindowsController.h"
#include "MivoHostProgram.h"
#include "PixelProbe.h"
#include "TopLevelFixture.h"
#include "XcbConnection.h"

#include "CFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using pixelprobe::Rgba;

namespace {

constexpr int kEditorWidth = 300;
constexpr int kEditorHeight = 200;
constexpr int kStripHeight = 75;
constexpr mivokit::CColor kContentColour{60, 90, 120, 255};

// The plug-in library the fake loader hands out: one effect, the test's.
FakeMv6nEffect* gEffect = nullptr;

AEffect* fakeEntry(audioMasterCallback /*host*/)
{
    return &gEffect->effect;
}

// What the test's content saw, kept by the test (the content goes at close).
struct ContentRecord
{
    std::atomic<xcb_window_t> mainWindow{XCB_WINDOW_NONE};
    std::atomic<ISRVWindowsController*> controller{nullptr};
    std::atomic<bool> ready{false};
    std::atomic<int> idles{0};
    std::atomic<int> escapes{0};
    std::mutex mutex;
    std::vector<std::string> dropped;  // copied from the frame's drop target at each idle
};

// A frame filled by a drop-recording container, opened in the main window.
class FrameContent final : public IMainWindowContent
{
public:
    FrameContent(FakeMv6nEffect& effect, ContentRecord& record) : effect_(effect), record_(record) {}
    ~FrameContent() override { effect_.note("content deleted"); }

    void setContentRect(const mivokit::CRect& rect) override { rect_ = rect; }
    bool open(void* parentWindow) override
    {
        frame_ = new mivokit::CFrame(rect_);
        target_ = new guitest::RecordingDropTarget(rect_);
        target_->setBackgroundColor(kContentColour);
        frame_->addView(target_);
        record_.mainWindow = static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(parentWindow));
        return frame_->open(parentWindow);
    }
    void idle() override
    {
        {
            std::lock_guard lock(record_.mutex);
            record_.dropped = target_->paths;
        }
        ++record_.idles;
    }
    bool isActive() const override { return false; }
    void close() override
    {
        effect_.note("content close");
        frame_->close();
        frame_->forget();
        frame_ = nullptr;
    }
    mivokit::CFrame* getFrame() const override { return frame_; }
    void showDropContainer(bool /*show*/) override {}
    void setWindowsController(ISRVWindowsController* windows) override { record_.controller = windows; }
    void setGuiReady() override { record_.ready = true; }
    void onEscape() override { ++record_.escapes; }

private:
    FakeMv6nEffect& effect_;
    ContentRecord& record_;
    mivokit::CRect rect_;
    mivokit::CFrame* frame_ = nullptr;
    guitest::RecordingDropTarget* target_ = nullptr;
};

class MivoHostWindows : public HostHome
{
protected:
    MivoHostWindows() : observer(mivokit::XcbConnection::open())
    {
        gEffect = &effect;
        effect.editorRect = ERect{0, 0, kEditorHeight, kEditorWidth};
        effect.chunk = {1, 2, 3, 4, 5};
    }
    ~MivoHostWindows() override
    {
        if (program.valid()) {
            closeProgram();
        }
        gEffect = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(observer, nullptr) << "no X server: these tests run under run-under-xvfb.sh";
        MivoHostProgramOptions options;
        options.makeContent = [this](AEffect*, HostSettings*, HostMessageBoxes&) {
            return std::make_unique<FrameContent>(effect, seen);
        };
        options.host.libraryPath = "/opt/plugins/libMv6n.so";
        options.host.lockFolder = home / "run";
        options.host.libraryCalls.open = [this](const std::string&) -> void* { return &library; };
        options.host.libraryCalls.symbol = [](void*, const char*) -> void* { return reinterpret_cast<void*>(&fakeEntry); };
        options.host.libraryCalls.close = [](void*) {};
        program = std::async(std::launch::async, [options] { return runMivoHost(options); });
        ASSERT_TRUE(waitUntil([&] { return seen.ready.load(); }));
        mainWindow = seen.mainWindow;
        editorWindow = static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(effect.editorParent));
        ASSERT_TRUE(waitUntil([&] { return isViewable(mainWindow) && seen.idles > 2; }));
    }

    static bool waitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    bool isViewable(xcb_window_t window)
    {
        xcb_connection_t* c = observer->get();
        mivokit::XcbReplyPtr<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        return reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // x, y, width, height of `window` in its parent.
    std::array<int, 4> geometry(xcb_window_t window)
    {
        xcb_connection_t* c = observer->get();
        mivokit::XcbReplyPtr<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        return reply == nullptr ? std::array<int, 4>{} : std::array<int, 4>{reply->x, reply->y, reply->width, reply->height};
    }

    // Closes the program as a window manager's close button does; its exit status.
    int closeProgram()
    {
        EXPECT_EQ(guitest::runProgram({WM_DELETE_WINDOW_PROGRAM, std::to_string(mainWindow)}), 0);
        if (program.wait_for(guitest::kPatience) != std::future_status::ready) {
            ADD_FAILURE() << "the program did not end after WM_DELETE_WINDOW";
            std::abort();  // its thread cannot be left running into the next test
        }
        return program.get();
    }

    // A window of the test's own inside the editor's window, as a plug-in editor makes one: it takes
    // the pointer's presses and leaves keys to the windows above it.
    xcb_window_t makePlugInWindow()
    {
        xcb_connection_t* c = observer->get();
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t values[] = {0x00ff8000, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, editorWindow, 0, 0, kEditorWidth, kEditorHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(c, window);
        observer->sync();
        return window;
    }

    // The presses the observer's window got, within a short while.
    int pressesOn(xcb_window_t window)
    {
        observer->sync();
        int presses = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < deadline) {
            while (mivokit::XcbReplyPtr<xcb_generic_event_t> event{xcb_poll_for_event(observer->get())}) {
                if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS &&
                    reinterpret_cast<xcb_button_press_event_t*>(event.get())->event == window) {
                    ++presses;
                }
            }
            if (presses > 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return presses;
    }

    bool clickAt(int x, int y)
    {
        return guitest::xdotool({"mousemove", "--window", std::to_string(mainWindow), std::to_string(x),
                                 std::to_string(y), "click", "1"});
    }

    FakeMv6nEffect effect;
    int library = 0;
    std::unique_ptr<mivokit::XcbConnection> observer;
    ContentRecord seen;
    std::future<int> program;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
    xcb_window_t editorWindow = XCB_WINDOW_NONE;
};

TEST_F(MivoHostWindows, MainWindowHoldsTheStripAndTheEditorWindowBelowIt)
{
    EXPECT_EQ(geometry(mainWindow)[2], kEditorWidth);
    EXPECT_EQ(geometry(mainWindow)[3], kEditorHeight + kStripHeight);
    EXPECT_EQ(geometry(editorWindow), (std::array<int, 4>{0, kStripHeight, kEditorWidth, kEditorHeight}));
    // The editor's window lies over the content's frame, the shield over both (unmapped).
    const std::vector<xcb_window_t> children = guitest::childrenOf(observer->get(), mainWindow).value_or(
        std::vector<xcb_window_t>{});
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1], editorWindow);
    EXPECT_FALSE(isViewable(children[2]));

    const mivokit::CairoSurfacePtr shot = guitest::screenshot(mainWindow);
    ASSERT_NE(shot, nullptr);
    pixelprobe::PngOnFailure keep(shot.get(), "mivohost-window");
    EXPECT_EQ(pixelprobe::pixelAt(shot.get(), 10, 10), (Rgba{60, 90, 120, 255}));
    EXPECT_EQ(pixelprobe::pixelAt(shot.get(), 10, kStripHeight + 10), (Rgba{0, 0, 0, 255}));

    // What the window manager is told.
    EXPECT_EQ(guitest::runProgram({"sh", "-c",
                                   "xprop -id " + std::to_string(mainWindow) +
                                       " _NET_WM_NAME WM_PROTOCOLS _NET_WM_ICON WM_NORMAL_HINTS | grep -q "
                                       "'\"Mv6n Sonequal\"' && xprop -id " +
                                       std::to_string(mainWindow) + " WM_PROTOCOLS | grep -q WM_DELETE_WINDOW && xprop -id " +
                                       std::to_string(mainWindow) + " _NET_WM_ICON | grep -q 'Icon (48 x 48)'"}),
              0);
}

// Disabled, the plug-in editor takes no click; hidden, it is unmapped; keys pass either way.
TEST_F(MivoHostWindows, ShieldSwallowsClicksOverTheEditorWhileKeysGoOnToTheMainWindow)
{
    const xcb_window_t plugIn = makePlugInWindow();
    ASSERT_TRUE(clickAt(100, kStripHeight + 100));
    EXPECT_EQ(pressesOn(plugIn), 1);

    // Asked from this thread, not the program's GUI thread: it acts at the next 20 ms step.
    seen.controller.load()->enablePluginWindow(false);
    const std::vector<xcb_window_t> children = guitest::childrenOf(observer->get(), mainWindow).value_or(
        std::vector<xcb_window_t>{});
    ASSERT_EQ(children.size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return isViewable(children[2]); }));
    ASSERT_TRUE(clickAt(100, kStripHeight + 100));
    EXPECT_EQ(pressesOn(plugIn), 0);
    ASSERT_TRUE(guitest::xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return seen.escapes == 1; }));

    seen.controller.load()->enablePluginWindow(true);
    ASSERT_TRUE(waitUntil([&] { return !isViewable(children[2]); }));
    ASSERT_TRUE(clickAt(100, kStripHeight + 100));
    EXPECT_EQ(pressesOn(plugIn), 1);
    ASSERT_TRUE(guitest::xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return seen.escapes == 2; }));

    seen.controller.load()->showPluginWindow(false);
    EXPECT_TRUE(waitUntil([&] { return !isViewable(editorWindow); }));
    seen.controller.load()->showPluginWindow(true);
    EXPECT_TRUE(waitUntil([&] { return isViewable(editorWindow); }));
}

// Always on top as the window manager reads it (with none running, the state property itself).
TEST_F(MivoHostWindows, AlwaysOnTopFollowsTheController)
{
    const auto above = [this] {
        xcb_connection_t* c = observer->get();
        const xcb_atom_t state = observer->getAtom("_NET_WM_STATE");
        const xcb_atom_t wanted = observer->getAtom("_NET_WM_STATE_ABOVE");
        mivokit::XcbReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, mainWindow, state, XCB_ATOM_ATOM, 0, 32), nullptr));
        if (reply == nullptr) {
            return false;
        }
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
        return std::find(atoms, atoms + count, wanted) != atoms + count;
    };
    EXPECT_FALSE(above());
    seen.controller.load()->setAlwaysOnTop(true);
    EXPECT_TRUE(waitUntil(above));
    seen.controller.load()->setAlwaysOnTop(false);
    EXPECT_TRUE(waitUntil([&] { return !above(); }));
}

TEST_F(MivoHostWindows, FilesDroppedOnThePlugInAreaReachTheContentsFrame)
{
    makePlugInWindow();
    guitest::ChildProcess source(XDND_DROP, {std::to_string(editorWindow), "40", "50", "file:///tmp/Mix%20A.wav"});
    ASSERT_TRUE(source.isRunning());
    EXPECT_EQ(source.readLine().value_or("no answer"), "accepted");
    EXPECT_EQ(source.wait(), 0);
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard lock(seen.mutex);
        return seen.dropped == std::vector<std::string>{"/tmp/Mix A.wav"};
    }));
}

// The close button: the content closed and deleted, the state taken before effEditClose before
// effClose, then the settings file written with it.
TEST_F(MivoHostWindows, CloseButtonRunsTheCloseOrderAndWritesTheSettings)
{
    ASSERT_TRUE(waitUntil([&] { return !effect.log().empty() && effect.log().back() == "editIdle"; }));
    EXPECT_EQ(closeProgram(), 0);
    std::vector<std::string> log = effect.logAfter("content close");
    log.erase(std::remove(log.begin(), log.end(), "editIdle"), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"content deleted", "getChunk", "editClose", "close"}));
    HostSettings stored;
    stored.loadSettings();
    EXPECT_EQ(stored.plugState, EncodeBase64(effect.chunk.data(), effect.chunk.size()));
    EXPECT_FALSE(isViewable(mainWindow));
}

} // namespace
