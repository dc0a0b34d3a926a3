// What MivoHost's windows do with the hosted plug-in and the main window's content, whatever window
// system draws them: the sizes from effEditGetRect, the content opened on the main window, the
// plug-in editor opened in its own window, the idle step, Escape, and the close order.
//
// The program's loop drives it:
//   measure() → main window made → openContent(main window) → editor window made →
//   openEditor(editor window) → ticks and keys → close() → loop ends → PluginHost::shutdown()
//   (the settings are saved after the loop).
//
// close() runs, in this order: the content closed (its threads joined, its control values stored
// into the settings) and deleted (usage event 1 while the effect is still open); the effect's state
// taken into PlugState (effGetChunk); effEditClose when the editor was opened; effClose. The state is
// stored even when the editor window never held the editor.
//
// GUI thread only.
#pragma once

#include "IMainWindowContent.h"
#include "MainWindowSize.h"

#include <memory>

class PluginHost;

class HostWindowSession
{
public:
    // `host` has started (its effect is open) and outlives the session; the session owns `content`.
    HostWindowSession(PluginHost& host, std::unique_ptr<IMainWindowContent> content);
    // close(), when it did not run.
    ~HostWindowSession();
    HostWindowSession(const HostWindowSession&) = delete;
    HostWindowSession& operator=(const HostWindowSession&) = delete;

    // effEditGetRect, once; the sizes of both windows (mainWindowSize).
    const MainWindowSize& measure();
    // With an editor rectangle: the content gets the rectangle (0, 0, client width, client height)
    // and opens in `mainWindow`, its drop container hidden until openEditor. Without one nothing is
    // opened. False when the content did not open.
    bool openContent(void* mainWindow);
    // With an editor rectangle: effEditOpen with `editorWindow` (the window system's handle); then
    // the content's drop container is shown. True when the plug-in opened its editor.
    bool openEditor(void* editorWindow);
    // The content's windows controller and start-up done (guiReady).
    void finishStartup(ISRVWindowsController* controller);

    // The idle step (nextIdleStep): effEditIdle, then the content's idle.
    void tick();
    // The content has work for the next steps (IMainWindowContent::isActive); false once closed.
    bool isActive() const;
    // The Escape key reached the main window.
    void escape();
    // The close order above. Once; nothing afterwards reaches the effect or the content.
    void close();
    bool isClosed() const noexcept { return closed_; }

    // The content while it lives (null after close()).
    IMainWindowContent* content() const noexcept { return content_.get(); }

private:
    PluginHost& host_;
    std::unique_ptr<IMainWindowContent> content_;
    MainWindowSize size_;
    bool measured_ = false;
    bool contentOpen_ = false;
    bool editorOpen_ = false;
    bool closed_ = false;
};
