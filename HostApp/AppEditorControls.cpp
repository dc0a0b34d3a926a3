// AppEditor's reaction to its controls: the value handler, setParameter, the settings page and the
// settings file's values.
#include "AppEditor.h"

#include "CControl.h"
#include "CKickTextButton.h"
#include "CTextEdit.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "HostFolders.h"
#include "HostSettings.h"
#include "HostUsageEvents.h"
#include "ISRVWindowsController.h"
#include "MainWindowLayout.h"

#include <cmath>
#include <string>

namespace {

// A push button acts on the value it reports when the mouse is released over it, not on the 0.0
// that follows.
constexpr float kPushed = 1.0f;

// The option menus hold three entries and report index / 2.
constexpr float kMenuSteps = 2.0f;

// Turns a settings-file menu index into the value a three-entry menu reports: 0, 1 and 2 give 0.0,
// 0.5 and 1.0. Indexes outside 0..2 are passed through unchecked.
float menuValue(std::int32_t index)
{
    return static_cast<float>(index) / kMenuSteps;
}

std::int32_t indexOfMenuValue(float value)
{
    // A value from outside (the settings file) may be anything: NaN and values beyond the entries
    // give the nearest entry's index.
    if (!(value >= 0.0f)) {
        return 0;
    }
    // The value is clamped to 1.0, scaled by two and rounded to the nearest entry: 0.5 gives 1,
    // 0.3 gives lround(0.6) = 1, 0.2 gives lround(0.4) = 0, and 7.0 gives 2.
    return static_cast<std::int32_t>(std::lround(std::fmin(value, 1.0f) * kMenuSteps));
}

// Every index other than the two named actions, including one out of range, reads "Analyze &
// Process".
const char* whenAddedActionText(std::int32_t index)
{
    switch (index) {
    case kWhenAddedShowOnly:
        return "Do Nothing";
    case kWhenAddedAnalyze:
        return "Analyze";
    default:
        return "Analyze & Process";
    }
}

// A missing label reads as empty text, which the choosers and the settings then treat as no
// folder.
std::string textOf(const mivokit::CTextLabel* label)
{
    return label != nullptr ? label->getText() : std::string();
}

// Does nothing for a missing label; invalid() makes the new text show at the next redraw.
void setTextOf(mivokit::CTextLabel* label, const std::string& text)
{
    if (label != nullptr) {
        label->setText(text);
        label->invalid();
    }
}

void setVisible(mivokit::CView* view, bool visible)
{
    if (view != nullptr) {
        view->setVisible(visible);
        view->invalid();
    }
}

} // namespace

// The watch-mode and same-as-source switches and the when-added menu go to setParameter with every
// value they report, because they hold state rather than act once. A click on the file-information
// field shows its whole text whatever value the field reports. Every other tag acts only as a
// push.
void AppEditor::valueChanged(mivokit::CControl* control)
{
    if (control == nullptr) {
        return;
    }
    const std::int32_t tag = control->getTag();
    const float value = control->getValueNormalized();
    switch (tag) {
    case kTagWatchMode:
    case kTagSameAsSource:
    case kTagWhenAdded:
        setParameter(tag, value);
        return;
    case kTagFileInfo:
        // The field shows only the start of a long message: the whole of it, in a box that wraps
        // its lines.
        if (const auto* field = dynamic_cast<const mivokit::CTextLabel*>(control); field != nullptr && !field->getText().empty()) {
            showMessageBox(kFileInfoCaption, field->getText(), kMessageBoxOk);
        }
        return;
    default:
        break;
    }
    // The comparison is exact, so only the release report of exactly 1.0 passes; the 0.0 that
    // follows and any value in between are ignored.
    if (value != kPushed) {
        return;
    }
    switch (tag) {
    case kTagChooseFiles:
        chooseAudioFiles();
        break;
    case kTagSettings:
        showSettingsPage();
        break;
    case kTagAnalyze:
        core_->startJob(false);
        break;
    case kTagAnalyzeAndProcess:
        core_->startJob(true);
        break;
    // Abort is hidden before the core is asked to abort.
    case kTagAbort:
        showAbortButton(true);
        requestAbort();
        break;
    case kTagBack:
        leaveSettingsPage();
        break;
    case kTagChooseSource:
        // A new source folder also gets its Processed and Rejected subfolders. The usage event
        // goes out only when a folder came back, so a cancelled chooser sends nothing.
        if (chooseFolderInto(views_.sourcePathText, "Select Source Folder")) {
            ensureWatchFolders(textOf(views_.sourcePathText));
            reportUsageEvent(kUsageChooseSourceFolder, "");
        }
        break;
    case kTagRevealSource:
        revealFolderOf(views_.sourcePathText, kUsageRevealSourceFolder);
        break;
    case kTagChooseDestination:
        if (chooseFolderInto(views_.destPathText, "Select Destination Folder")) {
            reportUsageEvent(kUsageChooseDestinationFolder, "");
        }
        break;
    case kTagRevealDestination:
        revealFolderOf(views_.destPathText, kUsageRevealDestinationFolder);
        break;
    case kTagChooseTemp:
        if (chooseFolderInto(views_.tempPathText, "Select Temp Folder")) {
            reportUsageEvent(kUsageChooseTempFolder, "");
        }
        break;
    case kTagStartWatching:
        // Toggles from the core's current watching state, not from the button's value.
        setWatching(!core_->isWatching());
        break;
    default:
        break;
    }
}

// The chooser starts at whatever text the file-information field holds. The usage event's text is
// the number of files chosen, so a cancel sends "0", and acceptFiles still receives the empty list
// as files the user chose (not from the watch folder).
void AppEditor::chooseAudioFiles()
{
    const auto* fileInfo = dynamic_cast<const mivokit::CTextLabel*>(views_.findControl(kTagFileInfo));
    const std::vector<std::string> chosen = chooseFiles(textOf(fileInfo), "Choose a file");
    reportUsageEvent(kUsageFileChosen, std::to_string(chosen.size()));
    acceptFiles(chosen, false);
}

// An empty result (cancelled, or not open) leaves the label as it was.
bool AppEditor::chooseFolderInto(mivokit::CTextLabel* pathText, const char* title)
{
    const std::string folder = chooseFolder(textOf(pathText), title);
    if (folder.empty()) {
        return false;
    }
    setTextOf(pathText, folder);
    return true;
}

void AppEditor::revealFolderOf(const mivokit::CTextLabel* pathText, std::int32_t usageEvent)
{
    // What the file manager did is not known here; the event is sent either way.
    revealInExplorer(textOf(pathText));
    reportUsageEvent(usageEvent, "");
}

// Nothing happens before open. A missing control is not set, but the visibility and label rules
// still run for its tag.
void AppEditor::setParameter(std::int32_t tag, float value)
{
    if (!views_.isOpen()) {
        return;
    }
    mivokit::CControl* control = views_.findControl(tag);
    const auto setControl = [control, value] {
        if (control != nullptr) {
            control->setValueNormalized(value);
            control->invalid();
        }
    };
    switch (tag) {
    case kTagWatchMode: {
        setControl();
        // Only exactly 1.0 is watch mode. The same-as-source switch and the when-added group are
        // shown only outside it, and delete-source only in it.
        const bool watchMode = value == 1.0f;
        setVisible(views_.whenAddedGroup, !watchMode);
        setVisible(views_.sameAsSourceLabel, !watchMode);
        setVisible(views_.findControl(kTagSameAsSource), !watchMode);
        setVisible(views_.deleteSourceLabel, watchMode);
        setVisible(views_.findControl(kTagDeleteSource), watchMode);
        // Reads the same-as-source control as it stands now, because its own value is not part of
        // this call.
        updateDestinationControls(isOn(kTagSameAsSource));
        break;
    }
    case kTagSameAsSource:
        setControl();
        updateDestinationControls(value == 1.0f);
        break;
    // These only set their control; the job and the windows get their values when the settings
    // page is left, or from applySettings.
    case kTagDeleteSource:
    case kTagIfFileExists:
    case kTagAlwaysOnTop:
    case kTagAddDescriptors:
    case kTagAddWarning:
    case kTagUpdateBwf:
        setControl();
        break;
    case kTagWhenAdded:
        setControl();
        // The label follows the menu's entry: 0.5 gives index 1.
        setTextOf(views_.whenAddedText, whenAddedActionText(indexOfMenuValue(value)));
        break;
    default:
        break;
    }
}

// Menus give their entry index (0.0, 1.0 or 2.0), not the normalised 0.0/0.5/1.0 the controls
// report.
float AppEditor::getControlValue(std::int32_t tag) const
{
    switch (tag) {
    case kTagWatchMode:
    case kTagSameAsSource:
    case kTagDeleteSource:
    case kTagAlwaysOnTop:
    case kTagAddDescriptors:
    case kTagAddWarning:
    case kTagUpdateBwf:
        return isOn(tag) ? 1.0f : 0.0f;
    case kTagIfFileExists:
    case kTagWhenAdded:
        return static_cast<float>(menuIndex(tag));
    default:
        return 0.0f;
    }
}

// On means a normalised value of exactly 1.0; a missing control is off.
bool AppEditor::isOn(std::int32_t tag) const
{
    const mivokit::CControl* control = views_.findControl(tag);
    return control != nullptr && control->getValueNormalized() == 1.0f;
}

// A missing menu counts as entry 0.
std::int32_t AppEditor::menuIndex(std::int32_t tag) const
{
    const mivokit::CControl* control = views_.findControl(tag);
    return control != nullptr ? indexOfMenuValue(control->getValueNormalized()) : 0;
}

// settingsShown_ is what isSettingsShown reports. The plug-in editor's window is hidden only when
// a windows controller has been set.
void AppEditor::showSettingsPage()
{
    setVisible(views_.mainStrip, false);
    settingsShown_ = true;
    if (windowsController_ != nullptr) {
        windowsController_->showPluginWindow(false);
    }
    reportUsageEvent(kUsageSettingsTab, "");
}

// Shows the main strip again, then copies every path and settings control into a copy of the
// core's job settings and hands it back. A change of watch mode or always-on-top is detected
// against the values held before this call.
void AppEditor::leaveSettingsPage()
{
    setVisible(views_.mainStrip, true);
    if (windowsController_ != nullptr) {
        windowsController_->showPluginWindow(true);
    }
    settingsShown_ = false;

    HostJobSettings job = core_->jobSettings();
    job.setSourceFolder(textOf(views_.sourcePathText));
    job.tempFolder = textOf(views_.tempPathText);
    job.destFolder = textOf(views_.destPathText);

    // Read before it is overwritten, so that only an actual change of mode resets the page below.
    const bool oldWatchMode = job.watchMode;
    job.watchMode = getControlValue(kTagWatchMode) != 0.0f;
    job.sameAsSource = isOn(kTagSameAsSource);
    job.whenAddedAction = menuIndex(kTagWhenAdded);
    job.delAfterProcess = isOn(kTagDeleteSource);
    job.ifFileExists = menuIndex(kTagIfFileExists);
    const bool oldAlwaysOnTop = job.alwaysOnTop;
    job.alwaysOnTop = getControlValue(kTagAlwaysOnTop) != 0.0f;
    job.addDescriptors = isOn(kTagAddDescriptors);
    job.addWarning = isOn(kTagAddWarning);
    job.updateBwf = isOn(kTagUpdateBwf);
    // The rules below read the new mode and action.
    core_->setJobSettings(job);

    // A mode change stops watching, resets the Start Watching label, enables Choose by the new
    // mode, clears the file information (the action buttons may then be disabled) and resets the
    // core's accepted results.
    if (job.watchMode != oldWatchMode) {
        setWatching(false);
        if (auto* startWatching = views_.findButton(kTagStartWatching)) {
            startWatching->setText("Start Watching");
            startWatching->invalid();
        }
        enableChooseButton(core_->isBusy());
        showFileInfo("", false);
        core_->sendResetResults(kResetAccepted);
    }
    updateActionLabels();
    // Sent to the windows only when the value changed and a controller exists.
    if (job.alwaysOnTop != oldAlwaysOnTop && windowsController_ != nullptr) {
        windowsController_->setAlwaysOnTop(job.alwaysOnTop);
    }
}

// Nothing without settings or before open. Watch mode is set before same-as-source, so the
// destination controls first follow the old same-as-source state and then the new one when that
// switch is set.
void AppEditor::applySettings()
{
    if (settings_ == nullptr || !views_.isOpen()) {
        return;
    }
    const HostSettings& settings = *settings_;
    setTextOf(views_.sourcePathText, settings.sourceFolder);
    setTextOf(views_.tempPathText, settings.tempFolder);
    setTextOf(views_.destPathText, settings.destFolder);

    const auto onOff = [](bool on) { return on ? 1.0f : 0.0f; };
    setParameter(kTagWatchMode, onOff(settings.watchMode));
    setParameter(kTagSameAsSource, onOff(settings.sameAsSource));
    setParameter(kTagWhenAdded, menuValue(settings.whenAddedAction));
    setParameter(kTagDeleteSource, onOff(settings.delAfterProcess));
    setParameter(kTagAlwaysOnTop, onOff(settings.alwaysOnTop));
    setParameter(kTagAddDescriptors, onOff(settings.addDescriptors));
    setParameter(kTagAddWarning, onOff(settings.addWarning));
    setParameter(kTagUpdateBwf, onOff(settings.updateBwf));
    setParameter(kTagIfFileExists, menuValue(settings.ifFileExists));

    // A failure is not reported here: the job's own checks report a folder it cannot use.
    for (const std::string& folder : {settings.tempFolder, settings.destFolder}) {
        if (probeFolderWritable(folder) != 0) {
            createFolder(folder, false);
        }
    }
    ensureWatchFolders(settings.sourceFolder);
    // The job settings come straight from the settings, not from the controls just set.
    core_->setJobSettings(HostJobSettings::fromSettings(settings));
    updateActionLabels();
}

// Makes sure folder and its Processed and Rejected subfolders exist, creating each one whose write
// probe reports non-zero.
void AppEditor::ensureWatchFolders(const std::string& folder)
{
    std::string processed = folder;
    appendPathElement(processed, "Processed");
    std::string rejected = folder;
    appendPathElement(rejected, "Rejected");
    for (const std::string& each : {folder, processed, rejected}) {
        if (probeFolderWritable(each) != 0) {
            createFolder(each, false);
        }
    }
}

// Nothing without settings or after the views are released. The controls are read as they stand,
// so edits made on a settings page that was never left are still stored.
void AppEditor::storeSettings()
{
    if (settings_ == nullptr || !views_.isOpen()) {
        return;
    }
    HostSettings& settings = *settings_;
    settings.sourceFolder = textOf(views_.sourcePathText);
    settings.tempFolder = textOf(views_.tempPathText);
    settings.destFolder = textOf(views_.destPathText);
    settings.watchMode = getControlValue(kTagWatchMode) == 1.0f;
    settings.sameAsSource = isOn(kTagSameAsSource);
    settings.delAfterProcess = isOn(kTagDeleteSource);
    settings.whenAddedAction = menuIndex(kTagWhenAdded);
    settings.ifFileExists = menuIndex(kTagIfFileExists);
    settings.alwaysOnTop = isOn(kTagAlwaysOnTop);
    settings.addDescriptors = isOn(kTagAddDescriptors);
    settings.addWarning = isOn(kTagAddWarning);
    settings.updateBwf = isOn(kTagUpdateBwf);
}
