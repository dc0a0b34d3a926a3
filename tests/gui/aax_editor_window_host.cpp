// An AAX host with a window, the fake host's way: loads Mv6n.aaxplugin's library, makes an effect
// instance and its editor object through the described create procedures, makes a top-level window
// with a strip of 75 pixels and the editor's child window at (0, 75) sized by GetViewSize, offers
// the child's X window id through a view container, and calls TimerWakeup every 20 ms. Between
// wake-ups it applies the value requests the instance posted and tells the editor of each change
// (ParameterUpdated), as a host does.
//
//   aax_editor_window_host [library]     (the bundle's Mv6n.so of this build when not given)
//
// Speaks as editor_window_host does, so the same tests drive both: prints
// "ready main=<id> editor=<id> frame=<id>" once the editor's frame window is on screen and has been
// woken a few times; reads "get <index>" (prints "param <index> <value>", the host's value of
// par<index + 1>, so that indices count from 0 as in the VST 2.4 build), "reopen"
// (DeleteViewContainer, then the view again) and "quit". Ends with status 3 by itself after two
// minutes.

#include "DemoHost.h"
#include "EditorHostSupport.h"
#include "FakeViewContainer.h"
#include "HostedEditor.h"
#include "HostedEffect.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The product's parameters, par1 to par8.
constexpr int kParameterCount = 8;

// Applies the requests the instance posted (also those it posts meanwhile) and tells the editor of
// every parameter they set.
void applyRequests(fakeaax::HostedEffect& effect, mivoaax::IEffectGUI& editor)
{
    std::vector<std::string> ids;
    for (const fakeaax::SetValueRequest& request : effect.pendingRequests()) {
        ids.push_back(request.id);
    }
    const std::size_t postedBefore = effect.requests().size();
    if (effect.pump() == 0) {
        return;
    }
    for (std::size_t i = postedBefore; i < effect.requests().size(); ++i) {
        ids.push_back(effect.requests()[i].id);
    }
    for (const std::string& id : ids) {
        editor.ParameterUpdated(id.c_str());
    }
}

int run(const std::string& libraryPath)
{
    fakeaax::FakeAaxHost aaxHost(libraryPath);
    if (aaxHost.startup() != mivoaax::kSuccess || aaxHost.describe() != mivoaax::kSuccess) {
        std::fprintf(stderr, "aax_editor_window_host: %s did not describe itself\n", libraryPath.c_str());
        return 1;
    }
    fakeaax::InstanceReference instance = aaxHost.createInstance(mivoaax::ProcPtrKind::EffectParameters);
    fakeaax::InstanceReference editorObject = aaxHost.createInstance(mivoaax::ProcPtrKind::EffectGUI);
    if (!instance || !editorObject) {
        std::fprintf(stderr, "aax_editor_window_host: the library made no effect or no editor\n");
        return 1;
    }
    fakeaax::HostedEffect effect(std::move(instance));
    effect.initialize();
    effect.pump();

    // The editor object's size comes before the window, as a host asks it.
    std::unique_ptr<guidemo::DemoHost> window;
    std::unique_ptr<fakeaax::FakeViewContainer> container;
    std::unique_ptr<fakeaax::HostedEditor> editor;
    {
        fakeaax::FakeViewContainer sizing(mivoaax::ViewContainerType::None, nullptr);
        auto probe = std::make_unique<fakeaax::HostedEditor>(std::move(editorObject), effect.effect(), sizing);
        const mivoaax::ViewSize size = probe->size();
        window = std::make_unique<guidemo::DemoHost>(static_cast<int>(size.width), static_cast<int>(size.height));
        if (!window->isOpen() || size.width <= 0 || size.height <= 0) {
            std::fprintf(stderr, "aax_editor_window_host: no X display, or an editor without a size\n");
            return 1;
        }
        probe.reset();
    }
    const auto parent = static_cast<std::uintptr_t>(window->getEditorWindow());
    container = std::make_unique<fakeaax::FakeViewContainer>(mivoaax::ViewContainerType::X11Window,
                                                             reinterpret_cast<void*>(parent));
    const auto openEditor = [&] {
        editor = std::make_unique<fakeaax::HostedEditor>(aaxHost.createInstance(mivoaax::ProcPtrKind::EffectGUI),
                                                         effect.effect(), *container);
        return editor->open() == mivoaax::kSuccess;
    };
    if (!openEditor()) {
        std::fprintf(stderr, "aax_editor_window_host: the editor did not open\n");
        return 1;
    }

    guitest::EditorHostActions actions;
    actions.programName = "aax_editor_window_host";
    actions.tick = [&] {
        applyRequests(effect, editor->gui());
        editor->wake();
    };
    actions.closeEditor = [&] { editor.reset(); }; // DeleteViewContainer, Uninitialize, the last Release
    actions.openEditor = openEditor;
    actions.parameter = [&effect](int index) -> std::optional<double> {
        if (index < 0 || index >= kParameterCount) {
            return std::nullopt;
        }
        return effect.value("par" + std::to_string(index + 1)).value_or(-1.0);
    };
    return guitest::runEditorHost(*window, actions);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc > 1 ? argv[1] : MIVO_AAX_LIBRARY);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aax_editor_window_host: %s\n", error.what());
        return 1;
    }
}
