// AppEditor's life, its idle step, the hand-over of view changes to the GUI thread, the choosers,
// the file manager and the message boxes.
#include "AppEditor.h"

#include "ClientId.h"
#include "GAPlugInStuff4BK.h"
#include "HostProductNames.h"
#include "HostSettings.h"
#include "HostUsageEvents.h"
#include "IFileChooser.h"
#include "IMessageBox.h"
#include "ISRVWindowsController.h"
#include "MainWindowLayout.h"
#include "OutputFinisher.h"
#include "Reveal.h"
#include "WatchFolderLoop.h"

#include "CFrame.h"

#include <utility>

// The product name with " Application" appended; the statistics client below takes it both as its
// application name and as its second name argument.
std::string hostApplicationName()
{
    return std::string(kProductName) + " Application";
}

namespace {

// The stored client id is used when one is found; an empty one is replaced by a fresh random id.
// The client's timer is started before it is handed back, so it runs from the editor's
// construction.
std::unique_ptr<GAPlugInStuff4BK> makeStatisticsClient()
{
    std::string clientId = readClientId();
    if (clientId.empty()) {
        clientId = makeRandomClientId();
    }
    const std::string appName = hostApplicationName();
    auto client = std::make_unique<GAPlugInStuff4BK>(StatisticsBuild::MivoHost, clientId, appName,
                                                     kHostApplicationVersion, appName, "");
    client->startTimer();
    return client;
}

} // namespace

// The constructing thread's id is kept in guiThreadId_, which onGuiThread compares against to
// decide whether a view change runs at once or waits in the queue.
AppEditor::AppEditor(AEffect* effect, HostSettings* settings, AppEditorServices services)
    : mivokit::AEffGUIEditor(nullptr),
      settings_(settings),
      services_(std::move(services)),
      guiThreadId_(std::this_thread::get_id())
{
    // The statistics client comes first because the reporter is given its pointer.
    statistics_ = makeStatisticsClient();
    reporter_ = std::make_unique<HostUsageReporter>(statistics_.get(), HostUsageReporter::Sources{});

    AppCoreServices coreServices;
    coreServices.views = &coreViews_;
    coreServices.messageBoxes = this;
    // An outside usage-events sink wins; otherwise the core reports through the editor's own
    // reporter.
    coreServices.usageEvents = services_.usageEvents != nullptr ? services_.usageEvents : reporter_.get();
    if (services_.outputFinisher != nullptr) {
        coreServices.outputFinisher = services_.outputFinisher;
    } else {
        // The editor owns a finisher only when none was passed in; ownFinisher_ then keeps it
        // alive as long as the core that points at it.
        ownFinisher_ = std::make_unique<OutputFinisher>();
        coreServices.outputFinisher = ownFinisher_.get();
    }
    if (services_.watchFolderLoop != nullptr) {
        coreServices.watchFolderLoop = services_.watchFolderLoop;
    } else {
        ownWatchLoop_ = std::make_unique<WatchFolderLoop>(ownFinisher_.get());
        coreServices.watchFolderLoop = ownWatchLoop_.get();
    }
    coreServices.fileCalls = services_.fileCalls;
    // The core is built last, once every service pointer it takes exists, and the reporter can
    // only be pointed at the core after that.
    core_ = std::make_unique<AppCore>(effect, settings, coreServices);
    reporter_->readFrom(*core_);
}

AppEditor::~AppEditor()
{
    // close joins the core's workers, so no job event can arrive after the closedown event. The
    // core then goes before the reporter and the statistics client, since it may hold the
    // reporter's pointer and the reporter holds the client's.
    close();
    // The workers are joined: the closedown is the last event.
    reportUsageEvent(kUsageClosedown, "");
    core_.reset();
    reporter_.reset();
    statistics_.reset();
}

bool AppEditor::getRect(ERect** rect)
{
    // rect_ is narrowed into the VstInt16 fields; the pointer handed out is to the member erect_,
    // so it stays valid while the editor lives.
    erect_.left = static_cast<VstInt16>(rect_.left);
    erect_.top = static_cast<VstInt16>(rect_.top);
    erect_.right = static_cast<VstInt16>(rect_.right);
    erect_.bottom = static_cast<VstInt16>(rect_.bottom);
    *rect = &erect_;
    return true;
}

bool AppEditor::open(void* parentWindow)
{
    // A second open is refused. If the views fail to open, nothing else has changed and the editor
    // stays closed.
    if (opened_) {
        return false;
    }
    if (!views_.open(parentWindow, rect_, *this, this, this)) {
        return false;
    }
    opened_ = true;
    frame = views_.frame;
    settingsShown_ = false;
    // The core is started before the settings are applied and before the base class opens.
    core_->start();
    applySettings();
    enableChooseButton(core_->isBusy());
    reportUsageEvent(kUsageStartup, "");
    mivokit::AEffGUIEditor::open(parentWindow);
    return true;
}

void AppEditor::close()
{
    // Closing twice, or closing an editor that never opened, does nothing.
    if (!views_.isOpen()) {
        return;
    }
    frame = nullptr;
    // Joins both workers; a question one of them waits for is answered Cancel.
    core_->close();
    {
        // Whatever the workers asked for last has nothing to show it any more.
        std::lock_guard lock(changesMutex_);
        // The queue is cleared only after the workers are joined, so nothing can be queued again
        // behind the clear.
        changes_.clear();
    }
    redrawRequest_ = false;
    // The settings are stored while the views still exist.
    storeSettings();
    views_.close();
    mivokit::AEffGUIEditor::close();
}

void AppEditor::idle()
{
    if (!views_.isOpen()) {
        return;
    }
    // Queued changes are applied before the core's idle step. exchange turns any number of redraw
    // requests into a single invalidate.
    applyQueuedChanges();
    core_->idle();
    if (redrawRequest_.exchange(false) && views_.frame != nullptr) {
        views_.frame->invalid();
    }
    mivokit::AEffGUIEditor::idle();
}

bool AppEditor::isActive() const
{
    // The editor counts as active while a job or a posted question is pending, a redraw is asked
    // for, or changes still wait in the queue.
    if (core_->isBusy() || core_->isJobActive() || core_->hasPostedQuestion() || redrawRequest_) {
        return true;
    }
    std::lock_guard lock(changesMutex_);
    return !changes_.empty();
}

void AppEditor::setWindowsController(ISRVWindowsController* controller)
{
    windowsController_ = controller;
    // A controller set before open is not applied until later; with open views, the always-on-top
    // control's current value takes effect at once.
    if (windowsController_ != nullptr && views_.isOpen()) {
        windowsController_->setAlwaysOnTop(getControlValue(kTagAlwaysOnTop) != 0.0f);
    }
}

void AppEditor::setGuiReady()
{
    core_->setGuiReady();
}

// --- The hand-over of view changes ---

void AppEditor::onGuiThread(std::function<void()> change)
{
    // On the GUI thread, earlier queued changes run first so changes keep their order; the new
    // change is dropped if the views are closed. Any other thread only queues it under
    // changesMutex_.
    if (isGuiThread()) {
        applyQueuedChanges();
        if (views_.isOpen()) {
            change();
        }
        return;
    }
    std::lock_guard lock(changesMutex_);
    changes_.push_back(std::move(change));
}

void AppEditor::applyQueuedChanges()
{
    std::vector<std::function<void()>> changes;
    {
        std::lock_guard lock(changesMutex_);
        // The queue is swapped out under the lock, so the changes run without holding it. If the
        // views are closed, the taken changes are discarded.
        changes.swap(changes_);
    }
    if (!views_.isOpen()) {
        return;
    }
    for (const auto& change : changes) {
        change();
    }
}

void AppEditor::CoreViews::showFileInfo(const std::string& text, bool valid)
{
    // The text is captured by copy because the change may run later on another thread; the editor
    // is captured by reference, which close keeps sound by clearing the queue.
    editor_.onGuiThread([&editor = editor_, text, valid] { editor.applyFileInfo(text, valid); });
}

void AppEditor::CoreViews::showBusy(bool busy)
{
    editor_.onGuiThread([&editor = editor_, busy] { editor.applyBusy(busy); });
    // The whole frame is drawn again by the next idle, whichever thread asked.
    editor_.redrawRequest_ = true;
}

void AppEditor::CoreViews::showActionButtonState(std::int32_t which, bool running)
{
    editor_.onGuiThread([&editor = editor_, which, running] { editor.applyActionButtonState(which, running); });
}

void AppEditor::CoreViews::showAbortButton(bool visible)
{
    editor_.onGuiThread([&editor = editor_, visible] { editor.applyAbortButton(visible); });
}

void AppEditor::CoreViews::showWatching(bool watching)
{
    editor_.onGuiThread([&editor = editor_, watching] { editor.applyWatching(watching); });
}

// --- What the job and the widgets call ---

void AppEditor::setBusy(bool busy)
{
    // The editor's job and widget calls below all forward to the core, which owns the state they
    // read or change.
    core_->setBusy(busy);
}

void AppEditor::setActionButtonState(std::int32_t which, bool running)
{
    core_->setActionButtonState(which, running);
}

void AppEditor::showAbortButton(bool hide)
{
    core_->showAbortButton(hide);
}

void AppEditor::setWatching(bool on)
{
    core_->setWatching(on);
}

void AppEditor::showFileInfo(const std::string& text, bool valid)
{
    core_->showFileInfo(text, valid);
}

bool AppEditor::askUser(const std::string& caption, const std::string& text, std::int32_t kind)
{
    return core_->askUser(caption, text, kind);
}

bool AppEditor::isWatchMode() const
{
    return core_->isWatchMode();
}

bool AppEditor::isBusy() const
{
    return core_->isBusy();
}

bool AppEditor::isAnalyzeRequested() const
{
    return core_->isAnalyzeRequested();
}

bool AppEditor::isProcessRequested() const
{
    return core_->isProcessRequested();
}

void AppEditor::requestAbort()
{
    core_->requestAbort();
}

bool AppEditor::reportUsageEvent(std::int32_t code, const std::string& text)
{
    return core_->reportUsageEvent(code, text);
}

void AppEditor::acceptFiles(const std::vector<std::string>& paths, bool fromWatchFolder)
{
    core_->acceptFiles(paths, fromWatchFolder);
}

// --- Choosers, the file manager and message boxes ---

std::string AppEditor::chooseFolder(const std::string& initialFolder, const std::string& title)
{
    // Without a frame or a chooser service there is no dialog, and an empty path is returned.
    if (views_.frame == nullptr || services_.fileChooser == nullptr) {
        return {};
    }
    mivodesktop::FileChooserRequest request;
    request.title = title.empty() ? "Select a folder" : title;
    request.initialFolder = initialFolder;
    request.mode = mivodesktop::FileChooserMode::ChooseFolder;
    const std::vector<std::string> chosen = services_.fileChooser->choose(request);
    // A cancelled chooser gives no paths, hence an empty string; otherwise the first chosen
    // folder.
    return chosen.empty() ? std::string() : chosen.front();
}

std::vector<std::string> AppEditor::chooseFiles(const std::string& initialFolder, const std::string& title)
{
    if (views_.frame == nullptr || services_.fileChooser == nullptr) {
        return {};
    }
    mivodesktop::FileChooserRequest request;
    request.title = title.empty() ? "Select a folder" : title;
    request.initialFolder = initialFolder;
    request.mode = mivodesktop::FileChooserMode::OpenFiles;
    return services_.fileChooser->choose(request);
}

bool AppEditor::revealInExplorer(const std::string& path)
{
    // An injected reveal function takes precedence over the desktop file manager call.
    return services_.reveal ? services_.reveal(path) : mivodesktop::revealInFileManager(path);
}

bool AppEditor::showMessageBox(const std::string& caption, const std::string& text, std::int32_t kind)
{
    // Without a message box service, every question is answered no.
    if (services_.messageBox == nullptr) {
        return false;
    }
    if (kind != kMessageBoxRetryCancel) {
        // An OK box has no Retry: whatever closed it, the answer is no.
        services_.messageBox->show(caption, text, mivodesktop::MessageBoxKind::Ok);
        return false;
    }
    // True only when the user pressed Retry; Cancel or closing the box gives false.
    return services_.messageBox->show(caption, text, mivodesktop::MessageBoxKind::RetryCancel) ==
           mivodesktop::MessageBoxButton::Retry;
}
