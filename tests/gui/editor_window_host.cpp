// A plug-in host with a window, as MivoHost opens the Mv6n editor: loads libMv6n.so, answering the
// host-identity capability, makes a top-level window with a strip of 75 pixels and the editor's
// child window at (0, 75) sized by effEditGetRect, opens the editor in it with effEditOpen and the
// child's X window id, and calls effEditIdle every 20 ms.
//
//   editor_window_host [library]     (libMv6n.so of this build when not given)
//
// Prints "ready main=<id> editor=<id> frame=<id>" once the editor's frame window is on screen and
// has been idled a few times. Reads commands from its standard input:
//   get <index>   prints "param <index> <value>", the effect's getParameter (normalised, %.6f)
//   reopen        effEditClose, then effEditOpen again; "ready ..." follows
//   quit          (or the end of the input) effEditClose, effClose, and ends with status 0
// Ends with status 3 by itself after two minutes.

#include "DemoHost.h"
#include "EditorHostSupport.h"
#include "GuiTools.h"
#include "MivoHostProtocol.h"
#include "Vst2TestHost.h"
#include "XcbEventSource.h"

#include "AEffect.h"
#include "VstOpcodes.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLongest = std::chrono::minutes(2);
constexpr auto kIdleInterval = std::chrono::milliseconds(20);
// Idles after the frame's window is viewable before "ready": its first paint and its values.
constexpr int kIdlesBeforeReady = 5;

int run(const std::string& libraryPath)
{
    mivotest::Vst2TestHost vstHost;
    vstHost.canDoAnswers[HostIdentityCapability] = 1;
    mivotest::Vst2Library library(libraryPath);
    const mivotest::Vst2Library::Entry entry = library.entry();
    if (entry == nullptr) {
        std::fprintf(stderr, "editor_window_host: %s has no VSTPluginMain\n", libraryPath.c_str());
        return 1;
    }
    AEffect* effect = entry(mivotest::Vst2TestHost::callback());
    if (effect == nullptr) {
        std::fprintf(stderr, "editor_window_host: the plug-in handed out no effect\n");
        return 1;
    }
    mivotest::Vst2Effect plugIn(effect); // closes the effect before the library goes

    ERect* rect = nullptr;
    if (plugIn.dispatch(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr) {
        std::fprintf(stderr, "editor_window_host: the plug-in has no editor\n");
        return 1;
    }
    guidemo::DemoHost window(rect->right - rect->left, rect->bottom - rect->top);
    if (!window.isOpen()) {
        std::fprintf(stderr, "editor_window_host: cannot open the X display\n");
        return 1;
    }
    const auto openEditor = [&] {
        const auto parent = static_cast<std::uintptr_t>(window.getEditorWindow());
        return plugIn.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1;
    };
    if (!openEditor()) {
        std::fprintf(stderr, "editor_window_host: effEditOpen failed\n");
        return 1;
    }

    const Clock::time_point end = Clock::now() + kLongest;
    Clock::time_point nextIdle = Clock::now();
    guitest::ReadyAnnouncer announcer(kIdlesBeforeReady);
    std::string pending;
    while (Clock::now() < end) {
        mivokit::XcbEventSource* sources[] = {&window};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextIdle - Clock::now());
        mivokit::waitForEvents(sources, static_cast<std::uint32_t>(std::max<std::int64_t>(0, wait.count())));
        window.pump();
        if (Clock::now() >= nextIdle) {
            plugIn.dispatch(effEditIdle);
            nextIdle = Clock::now() + kIdleInterval;
            announcer.tick(window);
        }

        const std::optional<std::string> command = guitest::readCommand(pending);
        if (!command) {
            std::fflush(stdout);
            continue;
        }
        int index = 0;
        if (*command == "quit") {
            plugIn.dispatch(effEditClose);
            return 0;
        }
        if (*command == "reopen") {
            plugIn.dispatch(effEditClose);
            if (!openEditor()) {
                std::fprintf(stderr, "editor_window_host: effEditOpen failed again\n");
                return 1;
            }
            announcer.reset();
        } else if (std::sscanf(command->c_str(), "get %d", &index) == 1 && index >= 0 && index < effect->numParams) {
            std::printf("param %d %.6f\n", index, static_cast<double>(effect->getParameter(effect, index)));
        } else {
            std::fprintf(stderr, "editor_window_host: unknown command \"%s\"\n", command->c_str());
        }
        std::fflush(stdout);
    }
    std::fprintf(stderr, "editor_window_host: no \"quit\" within two minutes\n");
    plugIn.dispatch(effEditClose);
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc > 1 ? argv[1] : MIVO_MV6N_LIBRARY);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "editor_window_host: %s\n", error.what());
        return 1;
    }
}
