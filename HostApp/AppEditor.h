// The content of MivoHost's main window: the view tree of both pages (AppEditorViews) on the
// kit's VST 2.4 editor base, listening to its own controls, over the window-independent job core
// (AppCore), whose view and question interfaces it implements. It owns the core, the usage
// statistics client and what the core needs to finish outputs and watch a folder.
//
// Life (GUI thread): construct (the statistics client starts), setRect, open (views, the core's
// file group and worker threads, the settings, usage event 0), setWindowsController and
// setGuiReady once the program's windows exist, idle at each idle step, close (workers joined, control
// values stored into the settings, views released), destroy (usage event 1). open runs once.
//
// Threads: everything runs on the GUI thread (the thread that constructed the editor) except the
// operations marked "any thread". Those never touch a view: calls from the worker threads queue
// their change under a lock, and the next idle() applies it on the GUI thread; a call from the GUI
// thread applies the changes queued before it, then its own, at once. Redraws of the whole frame
// are requested the same way. Questions from workers go through the core's MessageBoxRequest,
// which idle() serves.
#pragma once

#include "AEffGUIEditor.h"
#include "AEffect.h"
#include "AppCore.h"
#include "AppEditorViews.h"
#include "CControl.h"
#include "CRect.h"
#include "HostFileCalls.h"
#include "HostUsageReporter.h"
#include "IAppCoreViews.h"
#include "IAppEditorState.h"
#include "IControlListener.h"
#include "IMessageBoxShower.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class GAPlugInStuff4BK;
class HostSettings;
class ISRVWindowsController;
class IOutputFinisher;
class IUsageEventSink;
class IWatchFolderLoop;
class OutputFinisher;
class WatchFolderLoop;

namespace mivodesktop {
class IFileChooser;
class IMessageBox;
} // namespace mivodesktop

// What AppEditor uses of the desktop and of the job, none owned. The program passes the desktop
// services and leaves the rest empty; tests replace what they watch.
struct AppEditorServices
{
    // The file and folder choosers, run modally on the GUI thread. Null: nothing is ever chosen.
    mivodesktop::IFileChooser* fileChooser = nullptr;
    // The warning boxes. Null: every question is answered Cancel (false) unseen.
    mivodesktop::IMessageBox* messageBox = nullptr;
    // Shows a folder in the desktop's file manager; true when that could be started. Empty:
    // mivodesktop::revealInFileManager.
    std::function<bool(std::string_view path)> reveal;
    // Where usage events go. Null: the statistics client, through a HostUsageReporter.
    IUsageEventSink* usageEvents = nullptr;
    // Finishes a job's outputs. Null: AppEditor's own OutputFinisher.
    IOutputFinisher* outputFinisher = nullptr;
    // The watch-folder thread's work. Null: AppEditor's own WatchFolderLoop.
    IWatchFolderLoop* watchFolderLoop = nullptr;
    // The audio file group's file system.
    HostFileCalls fileCalls;
};

// The application name the statistics client reports: the product name and " Application".
std::string hostApplicationName();
// The version the statistics client reports.
inline constexpr const char* kHostApplicationVersion = "1.3.2.19";

class AppEditor : public mivokit::AEffGUIEditor,
                  public mivokit::IControlListener,
                  public IAppEditorState,
                  private IMessageBoxShower
{
public:
    // effect: the hosted effect, open (not owned; it must outlive the editor, whose destructor
    // still asks it for its settings text). settings: the loaded settings (not owned; may be null:
    // nothing is applied or stored). Builds the job core and the statistics client and starts the
    // client's timer.
    AppEditor(AEffect* effect, HostSettings* settings, AppEditorServices services = {});
    // close() when still open; usage event 1 (sent at once); the statistics client goes.
    ~AppEditor() override;

    // --- Kit entry points (GUI thread) ---
    // The window's rectangle: the plug-in editor's rectangle made kMainStripHeight taller. Set
    // before open.
    void setRect(const mivokit::CRect& rect) { rect_ = rect; }
    const mivokit::CRect& getEditorRect() const noexcept { return rect_; }
    // The rectangle above as the effect interface hands it out (owned by the editor); true.
    bool getRect(ERect** rect) override;
    // Builds the views in a frame opened in parentWindow, makes the file group, starts both worker
    // threads, applies the settings, enables Choose exactly outside watch mode, sends usage event
    // 0. False, with nothing kept, when the frame cannot open there, and on a second call.
    bool open(void* parentWindow) override;
    // Takes the frame out of the kit base; watchRun off, abortRequest and quitRequest on (a worker
    // waiting for an answer gets Cancel); joins the watch-folder and processing threads; frees the
    // file group; stores the control values into the settings; releases the views. Nothing when
    // not open.
    void close() override;
    // Each idle step: applies the changes the workers queued, shows a posted question and stores its
    // answer, performs a requested redraw of the whole frame, then lets the frame handle its
    // window's events.
    void idle() override;
    // Something for the idle steps to do or show soon: a job runs, or a worker queued a change, a
    // redraw or a question.
    bool isActive() const;

    // The program's windows exist: the plug-in editor's window and always-on-top go through
    // controller (not owned; null: nothing). Applies the settings' always-on-top.
    void setWindowsController(ISRVWindowsController* controller);
    // Start-up is complete; the watch-folder thread begins its work.
    void setGuiReady();

    // A control reported a value (normalised 0..1). Push buttons act on exactly 1.0 only, so a
    // click acts once; tags 7, 12 and 17 go to setParameter.
    void valueChanged(mivokit::CControl* control) override;
    // Sets a settings control (tags 7, 12, 15, 16, 17, 19 to 22) to a normalised value and
    // applies what depends on it at once. Other tags: nothing.
    void setParameter(std::int32_t tag, float value);

    // --- What the job and the widgets call ---
    // busy, and the views follow (any thread).
    void setBusy(bool busy);
    // which 0: Analyze, 1: Analyze & Process (any thread).
    void setActionButtonState(std::int32_t which, bool running);
    // hide true hides Abort; false clears jobAborted and shows it (any thread).
    void showAbortButton(bool hide);
    // watching; on also resets the watch-folder thread's retry counters (any thread).
    void setWatching(bool on);
    // A warning box from any thread: on the GUI thread shown at once; from a worker after the GUI
    // thread's next idle, waiting its turn behind another worker's question. True only when the
    // user chose Retry; an OK box gives false; false at once once closing has begun.
    bool askUser(const std::string& caption, const std::string& text, std::int32_t kind);

    // The text (bytes that are not UTF-8 show as U+FFFD) into the file-information field; with
    // when-added action 0 the action buttons are enabled exactly when valid (any thread).
    void showFileInfo(const std::string& text, bool valid);

    // IAppEditorState
    bool isWatchMode() const override;
    bool isSettingsShown() const override { return settingsShown_; }
    bool isBusy() const override;
    bool isAnalyzeRequested() const override;
    bool isProcessRequested() const override;
    void requestAbort() override;
    // Any thread. False without a statistics client.
    bool reportUsageEvent(std::int32_t code, const std::string& text) override;
    void acceptFiles(const std::vector<std::string>& paths, bool fromWatchFolder) override;

    // --- Choosers, reveal and settings (GUI thread) ---
    // The chosen folder, or empty (cancelled, or not open). An empty title is "Select a folder".
    std::string chooseFolder(const std::string& initialFolder, const std::string& title);
    // The chosen files in the chooser's order, or none (cancelled, or not open).
    std::vector<std::string> chooseFiles(const std::string& initialFolder, const std::string& title);
    // Shows path in the file manager; true when that could be started.
    bool revealInExplorer(const std::string& path);
    // From the settings into the controls, the folders and the job settings (open does it).
    void applySettings();
    // From the controls into the settings (close does it), also when the settings page was never
    // left.
    void storeSettings();
    // On/off buttons 7, 12, 15, 19 to 22: 1.0 when on, else 0.0 (also for a missing control);
    // menus 16 and 17: the entry index; other tags 0.0.
    float getControlValue(std::int32_t tag) const;

    // The core and the views, for the program's windows and for tests.
    AppCore& core() { return *core_; }
    AppEditorViews& views() { return views_; }

private:
    // The core's views: each call becomes a change applied on the GUI thread (onGuiThread).
    class CoreViews final : public IAppCoreViews
    {
    public:
        explicit CoreViews(AppEditor& editor) : editor_(editor) {}
        void showFileInfo(const std::string& text, bool valid) override;
        void showBusy(bool busy) override;
        void showActionButtonState(std::int32_t which, bool running) override;
        void showAbortButton(bool visible) override;
        void showWatching(bool watching) override;

    private:
        AppEditor& editor_;
    };

    // IMessageBoxShower: kind 0 a Retry/Cancel box, any other an OK box; true exactly on Retry.
    bool showMessageBox(const std::string& caption, const std::string& text, std::int32_t kind) override;

    // Applies change now on the GUI thread (after the changes queued before it), or queues it for
    // the next idle from any other thread. Changes are dropped while the views are not open.
    void onGuiThread(std::function<void()> change);
    void applyQueuedChanges();
    bool isGuiThread() const { return std::this_thread::get_id() == guiThreadId_; }

    // The enable and visibility rules (GUI thread, views open).
    void applyBusy(bool busy);
    void applyActionButtonState(std::int32_t which, bool running);
    void applyAbortButton(bool visible);
    void applyWatching(bool on);
    void applyFileInfo(const std::string& text, bool valid);
    // Settings takes clicks exactly when no job runs and, in watch mode, watching is off.
    void enableSettingsButton(bool watching, bool busy);
    // Choose takes clicks exactly when the user's files would be taken: no job runs and the mode is
    // not watch mode, watching or not (a file chosen then would go nowhere).
    void enableChooseButton(bool busy);
    void enableSettingsControls(bool busy);
    void updateActionLabels();
    void updateDestinationControls(bool sameAsSource);
    void enableButton(std::int32_t tag, bool enabled);

    void chooseAudioFiles();
    void showSettingsPage();
    void leaveSettingsPage();
    // Choose for a folder path label: the chosen folder becomes its text; true when one came back.
    bool chooseFolderInto(mivokit::CTextLabel* pathText, const char* title);
    void revealFolderOf(const mivokit::CTextLabel* pathText, std::int32_t usageEvent);
    void ensureWatchFolders(const std::string& folder);

    bool isOn(std::int32_t tag) const;
    std::int32_t menuIndex(std::int32_t tag) const;

    HostSettings* settings_;
    AppEditorServices services_;
    std::thread::id guiThreadId_;
    mivokit::CRect rect_;
    ERect erect_{};
    ISRVWindowsController* windowsController_ = nullptr;
    bool opened_ = false;
    bool settingsShown_ = false;
    bool alwaysOnTopApplied_ = false;

    CoreViews coreViews_{*this};
    std::unique_ptr<GAPlugInStuff4BK> statistics_;
    std::unique_ptr<HostUsageReporter> reporter_;
    std::unique_ptr<OutputFinisher> ownFinisher_;
    std::unique_ptr<WatchFolderLoop> ownWatchLoop_;
    std::unique_ptr<AppCore> core_;

    AppEditorViews views_;

    mutable std::mutex changesMutex_;
    std::vector<std::function<void()>> changes_;  // queued by worker threads, applied by idle
    std::atomic<bool> redrawRequest_{false};
};
