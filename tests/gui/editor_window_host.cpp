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
//   rate <hz>     runs the effect at that rate and processes one block of silence there, as a host
//                 would, so that it reports the rate's change; prints "rate <hz>" (%g)
//   reopen        effEditClose, then effEditOpen again; "ready ..." follows
//   quit          (or the end of the input) effEditClose, effClose, and ends with status 0
// Ends with status 3 by itself after two minutes.

#include "DemoHost.h"
#include "EditorHostSupport.h"
#include "MivoHostProtocol.h"
#include "Vst2TestHost.h"

#include "AEffect.h"
#include "VstOpcodes.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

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

    guitest::EditorHostActions actions;
    actions.programName = "editor_window_host";
    actions.tick = [&] { plugIn.dispatch(effEditIdle); };
    actions.closeEditor = [&] { plugIn.dispatch(effEditClose); };
    actions.openEditor = openEditor;
    actions.parameter = [effect](int index) -> std::optional<double> {
        if (index < 0 || index >= effect->numParams) {
            return std::nullopt;
        }
        return effect->getParameter(effect, index);
    };
    actions.setSampleRate = [&plugIn, effect](float rateHz) {
        constexpr VstInt32 kBlockFrames = 512;
        plugIn.dispatch(effMainsChanged, 0, 0);
        plugIn.dispatch(effSetSampleRate, 0, 0, nullptr, rateHz);
        plugIn.dispatch(effSetBlockSize, 0, kBlockFrames);
        plugIn.dispatch(effMainsChanged, 0, 1);
        plugIn.dispatch(effStartProcess);
        // Every channel the effect has, as a host hands it.
        plugIn.process(std::vector<std::vector<float>>(static_cast<std::size_t>(effect->numInputs),
                                                       std::vector<float>(kBlockFrames)),
                       static_cast<std::size_t>(effect->numOutputs));
        plugIn.dispatch(effStopProcess);
    };
    return guitest::runEditorHost(window, actions);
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
