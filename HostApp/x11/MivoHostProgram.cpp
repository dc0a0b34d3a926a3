#include "MivoHostProgram.h"

#include "CFrame.h"
#include "HostBitmaps.h"
#include "HostExecutableVersion.h"
#include "HostMessageBoxes.h"
#include "HostSettings.h"
#include "HostWindowSession.h"
#include "IMainWindowContent.h"
#include "IdleStepPace.h"
#include "XcbConnection.h"
#include "XcbMainWindow.h"
#include "XcbPlatformFrame.h"
#include "XcbWindowsController.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void* windowHandle(xcb_window_t window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

mivokit::XcbPlatformFrame* platformOf(mivokit::CFrame* frame)
{
    return frame == nullptr ? nullptr : dynamic_cast<mivokit::XcbPlatformFrame*>(frame->getPlatformFrame());
}

} // namespace

int runMivoHost(MivoHostProgramOptions options)
{
    setHostExecutableVersion();
    std::unique_ptr<mivokit::XcbConnection> connection = mivokit::XcbConnection::open(options.displayName);
    if (!connection) {
        const char* display = options.displayName != nullptr ? options.displayName : std::getenv("DISPLAY");
        std::fprintf(stderr, "MivoHost: cannot open the X display \"%s\"; MivoHost needs an X display.\n",
                     display != nullptr ? display : "");
        return kNoDisplayExitStatus;
    }
    mivoresources::registerHostBitmaps();
    mivokit::installXcbPlatformFrameFactory();

    HostMessageBoxes messageBoxes;
    PluginHost host(&messageBoxes, options.host);
    if (host.start() != 0) {
        return kStartupFailedExitStatus;
    }

    HostWindowSession session(host, options.makeContent(host.effect(), host.settings(), messageBoxes));
    auto mainWindow = std::make_unique<XcbMainWindow>(std::move(connection), session.measure());
    XcbMainWindow& window = *mainWindow;
    const auto contentFrame = [&session]() -> mivokit::CFrame* {
        return session.content() != nullptr ? session.content()->getFrame() : nullptr;
    };
    messageBoxes.setProgramFrames([contentFrame] {
        mivokit::CFrame* frame = contentFrame();
        return frame != nullptr ? std::vector<mivokit::CFrame*>{frame} : std::vector<mivokit::CFrame*>{};
    });

    if (session.openContent(windowHandle(window.mainWindow()))) {
        if (mivokit::CFrame* frame = contentFrame()) {
            window.acceptDrops(*frame, [contentFrame] {
                mivokit::XcbPlatformFrame* platform = platformOf(contentFrame());
                return platform == nullptr || platform->ignoresInput();
            });
        }
    }
    window.createEditorWindow();
    session.openEditor(windowHandle(window.editorWindow()));

    XcbWindowsController controller(window);
    window.show(host.settings() != nullptr && host.settings()->alwaysOnTop);
    session.finishStartup(&controller);

    bool closeRequested = false;
    window.setCloseHandler([&closeRequested] { closeRequested = true; });
    window.setEscapeHandler([&session] { session.escape(); });

    // Input, the pointer over the plug-in editor and the content's work keep the idle step at its
    // active pace; the plug-in editor's own connection is not ours to wait on, so the step is what
    // lets it handle its input.
    IdleClock::time_point lastStep = IdleClock::now();
    IdleClock::time_point lastActivity = lastStep;
    while (!closeRequested) {
        std::vector<mivokit::XcbEventSource*> sources{&window};
        mivokit::XcbPlatformFrame* platform = platformOf(contentFrame());
        if (platform != nullptr) {
            sources.push_back(platform);
        }
        const IdleClock::time_point due = nextIdleStep(lastStep, lastActivity);
        const bool input = mivokit::waitForEvents(sources, millisecondsUntil(due, IdleClock::now()));
        const IdleClock::time_point woken = IdleClock::now();
        if (input || window.isPointerInEditor() || session.isActive()) {
            lastActivity = woken;
        }
        window.pump();
        if (closeRequested) {
            break;
        }
        // The frame may have closed inside the main window's events (a drop that ended in a box).
        if (mivokit::XcbPlatformFrame* current = platformOf(contentFrame())) {
            current->pump();
        }
        // Input after a resting wait brings the step forward: it is due at once.
        const IdleClock::time_point now = IdleClock::now();
        if (now >= nextIdleStep(lastStep, lastActivity)) {
            controller.applyPending();
            session.tick();
            lastStep = now;
        }
    }

    // The drop target hands drags to the content's frame: it goes before the frame does.
    window.stopDrops();
    session.close();
    mainWindow.reset();
    host.shutdown();
    return 0;
}
