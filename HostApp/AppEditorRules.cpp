// AppEditor's enable and visibility rules: what a job, the mode, watching and the options change
// in the views. GUI thread only; the workers' calls reach these through onGuiThread.
#include "AppEditor.h"

#include "CBitmap.h"
#include "CKickTextButton.h"
#include "CTextEdit.h"
#include "CTextLabel.h"
#include "HostOptionValues.h"
#include "ISRVWindowsController.h"
#include "MainWindowLayout.h"

namespace {

// Tolerates null, because findControl returns null for a tag with nothing registered or once the
// tree is closed.
void setMouseEnabled(mivokit::CControl* control, bool enabled)
{
    if (control != nullptr) {
        control->setMouseEnabled(enabled);
    }
}

} // namespace

// The tag is looked up as a push button, so a tag holding a switch, a menu or nothing is passed
// over.
void AppEditor::enableButton(std::int32_t tag, bool enabled)
{
    if (CKickTextButton* button = views_.findButton(tag)) {
        button->setEnabled(enabled);
    }
}

// Busy locks the plug-in window, the settings controls and Choose. Analyze is enabled only when
// idle with kWhenAddedShowOnly, and Analyze & Process when idle and the action is not
// kWhenAddedAnalyzeAndProcess. For example, idle with kWhenAddedAnalyze leaves Analyze off and
// turns Analyze & Process on.
void AppEditor::applyBusy(bool busy)
{
    const HostJobSettings job = core_->jobSettings();
    if (windowsController_ != nullptr) {
        windowsController_->enablePluginWindow(!busy);
    }
    enableSettingsControls(busy);
    enableSettingsButton(core_->isWatching(), busy);
    enableChooseButton(busy);
    enableButton(kTagAnalyze, !(busy || job.whenAddedAction != kWhenAddedShowOnly));
    enableButton(kTagAnalyzeAndProcess, !(busy || job.whenAddedAction == kWhenAddedAnalyzeAndProcess));
}

void AppEditor::enableSettingsButton(bool watching, bool busy)
{
    // Settings is the only way out of watch mode: whichever of watching and the job ends last
    // gives it back.
    enableButton(kTagSettings, !((core_->jobSettings().watchMode && watching) || busy));
    // Repainted whether or not its enabled state changed.
    if (CKickTextButton* settings = views_.findButton(kTagSettings)) {
        settings->invalid();
    }
}

void AppEditor::enableChooseButton(bool busy)
{
    // Choose stays off for the whole of watch mode, not only while busy.
    enableButton(kTagChooseFiles, !(core_->jobSettings().watchMode || busy));
}

void AppEditor::enableSettingsControls(bool busy)
{
    const bool sameAsSource = core_->jobSettings().sameAsSource;
    setMouseEnabled(views_.findControl(kTagWatchMode), !busy);
    setMouseEnabled(views_.findControl(kTagWhenAdded), !busy);
    // While busy, both destination buttons lose the mouse. When idle, they get it back here only
    // if the destination is not the source's folder; otherwise they keep what
    // updateDestinationControls left.
    if (busy || !sameAsSource) {
        setMouseEnabled(views_.findControl(kTagChooseDestination), !busy);
        setMouseEnabled(views_.findControl(kTagRevealDestination), !busy);
    }
    for (const std::int32_t tag : {kTagSameAsSource, kTagChooseTemp, kTagIfFileExists, kTagAlwaysOnTop,
                                   kTagAddDescriptors, kTagAddWarning, kTagDeleteSource}) {
        setMouseEnabled(views_.findControl(tag), !busy);
    }
}

void AppEditor::updateActionLabels()
{
    CKickTextButton* analyze = views_.findButton(kTagAnalyze);
    CKickTextButton* analyzeAndProcess = views_.findButton(kTagAnalyzeAndProcess);
    CKickTextButton* startWatching = views_.findButton(kTagStartWatching);
    // Nothing changes unless all three buttons exist, that is, while the tree is open.
    if (analyze == nullptr || analyzeAndProcess == nullptr || startWatching == nullptr) {
        return;
    }
    const HostJobSettings job = core_->jobSettings();
    // In watch mode only Start Watching shows in the shared place, and the other two keep their
    // text and enabled states.
    if (job.watchMode) {
        analyze->setVisible(false);
        analyzeAndProcess->setVisible(false);
        startWatching->setVisible(true);
        return;
    }
    startWatching->setVisible(false);
    analyze->setVisible(true);
    analyzeAndProcess->setVisible(true);

    // Manual buttons need a loaded file group, and the button of an automatic action is labelled
    // Auto and kept off. For example, kWhenAddedAnalyze with a file loaded gives "Auto Analyze"
    // off and "Analyze & Process" on.
    const bool open = core_->fileGroup().isLoaded();
    switch (job.whenAddedAction) {
    case kWhenAddedAnalyze:
        analyze->setText("Auto Analyze");
        analyze->setEnabled(false);
        analyzeAndProcess->setText("Analyze & Process");
        analyzeAndProcess->setEnabled(open);
        break;
    case kWhenAddedAnalyzeAndProcess:
        analyze->setText("Auto Analyze");
        analyze->setEnabled(false);
        analyzeAndProcess->setText("Auto Analyze & Process");
        analyzeAndProcess->setEnabled(false);
        break;
    default:
        analyze->setText("Analyze");
        analyze->setEnabled(open);
        analyzeAndProcess->setText("Analyze & Process");
        analyzeAndProcess->setEnabled(open);
        break;
    }
    analyze->invalid();
    analyzeAndProcess->invalid();
}

void AppEditor::applyActionButtonState(std::int32_t which, bool running)
{
    // which is 0 for Analyze and 1 for the button at the next tag; any other value does nothing.
    // The pairing takes kTagAnalyzeAndProcess as kTagAnalyze + 1, so `other` is the opposite
    // button: 0 gives kTagAnalyzeAndProcess and 1 gives kTagAnalyze.
    if (which != 0 && which != 1) {
        return;
    }
    CKickTextButton* button = views_.findButton(kTagAnalyze + which);
    if (button != nullptr) {
        // forget gives back the reference made by new once the button has the bitmap as its
        // background.
        auto* bitmap = new mivokit::CBitmap(running ? kBitmapWideButtonRunning : kBitmapWideButton);
        button->setBackground(bitmap);
        bitmap->forget();
        button->invalid();
    }
    const std::int32_t whenAdded = core_->jobSettings().whenAddedAction;
    const std::int32_t other = kTagAnalyzeAndProcess - which;
    // While one button runs, the other is off. When Analyze & Process ends, Analyze comes back
    // only in kWhenAddedShowOnly. When Analyze ends, Analyze & Process comes back unless its
    // action is automatic or a process was requested.
    if (running) {
        enableButton(other, false);
    } else if (which == 1) {
        enableButton(other, whenAdded == kWhenAddedShowOnly);
    } else {
        enableButton(other, whenAdded != kWhenAddedAnalyzeAndProcess && !core_->isProcessRequested());
    }
}

void AppEditor::applyAbortButton(bool visible)
{
    CKickTextButton* abort = views_.findButton(kTagAbort);
    // Only a change of visibility acts, so repeated calls do not repaint. A button shown again
    // after its alpha fell to zero is made opaque.
    if (abort != nullptr && abort->isVisible() != visible) {
        abort->setVisible(visible);
        if (visible && abort->getAlphaValue() <= 0.0f) {
            abort->setAlphaValue(1.0f);
        }
        abort->invalid();
    }
}

void AppEditor::applyWatching(bool on)
{
    if (CKickTextButton* startWatching = views_.findButton(kTagStartWatching)) {
        startWatching->setText(on ? "Stop Watching" : "Start Watching");
        startWatching->invalid();
    }
    if (views_.watchingLabel != nullptr) {
        views_.watchingLabel->setVisible(on);
        views_.watchingLabel->invalid();
    }
    // Busy is read from the core, so a job still running keeps Choose and Settings off after
    // watching stops.
    enableChooseButton(core_->isBusy());
    enableSettingsButton(on, core_->isBusy());
}

void AppEditor::applyFileInfo(const std::string& text, bool valid)
{
    if (auto* fileInfo = dynamic_cast<mivokit::CTextLabel*>(views_.findControl(kTagFileInfo))) {
        fileInfo->setText(text);
        fileInfo->invalid();
    }
    // Only in kWhenAddedShowOnly do the two buttons follow the validity of the file information;
    // in the other modes updateActionLabels sets them.
    if (core_->jobSettings().whenAddedAction == kWhenAddedShowOnly) {
        enableButton(kTagAnalyze, valid);
        enableButton(kTagAnalyzeAndProcess, valid);
    }
}

void AppEditor::updateDestinationControls(bool sameAsSource)
{
    // The destination is needed when the Watch Mode switch is on, as isOn reads it, or when the
    // destination is not the source's folder.
    const bool needed = isOn(kTagWatchMode) || !sameAsSource;
    CKickTextButton* choose = views_.findButton(kTagChooseDestination);
    if (needed) {
        // Already taking the mouse, so there is nothing to change or repaint.
        if (choose != nullptr && choose->getMouseEnabled()) {
            return;
        }
        // A button whose mouse input alone was switched off (enableSettingsControls) takes it again.
        for (const std::int32_t tag : {kTagChooseDestination, kTagRevealDestination}) {
            enableButton(tag, true);
            setMouseEnabled(views_.findControl(tag), true);
        }
        if (views_.destLabel != nullptr) {
            views_.destLabel->setFontColor(kTextColor);
        }
        if (views_.destPathText != nullptr) {
            views_.destPathText->setFontColor(kPathTextColor);
        }
    } else {
        // Here the buttons are disabled through their enabled state, and the labels are greyed in
        // kUnusedTextColor.
        enableButton(kTagChooseDestination, false);
        enableButton(kTagRevealDestination, false);
        if (views_.destLabel != nullptr) {
            views_.destLabel->setFontColor(kUnusedTextColor);
        }
        if (views_.destPathText != nullptr) {
            views_.destPathText->setFontColor(kUnusedTextColor);
        }
    }
    if (views_.destLabel != nullptr) {
        views_.destLabel->invalid();
    }
    if (views_.destPathText != nullptr) {
        views_.destPathText->invalid();
    }
}
