// The product editor's control set: every view of the editor and what each value drives.
#pragma once

#include "CSRVMivoCtrlBaseSet.h"
#include "UITextTable.h"

#include "CColor.h"
#include "CFontDesc.h"
#include "CRect.h"
#include "ReferenceCounted.h"
#include "TickCount.h"

#include <cstdint>
#include <optional>
#include <vector>

class BKOptionMenu;
class BKTextLabel;
class BKVuRadar;
class CHorizontalSliderWithText;
class CSRVMivoGUIContainer;
class EditorTextReceiver;
namespace Sorvin {
class ISRVSDKController;
}
namespace mivokit {
class CMovieBitmap;
class COptionMenu;
class CView;
class CViewContainer;
class IControlListener;
} // namespace mivokit

// Builds the editor's views once, at construction, and keeps them while the editor opens and
// closes: the main view (the editor's size, transparent) holds the settings panel with the preset
// menu and the parameters' controls, the titles "Source" and "Process" with the two pass-status
// lamps, the strip and the about button. The editor adds the main view to its frame.
//
// Tags are value indices of this build (kValueIndexBase plus the position: the AAX build numbers
// everything one higher): the parameters 0 to 7 (6, "Loudness Unit", has no control), the lamps
// 16 and 17, and the editor's commands 24 (preset menu) and 26 (about button).
//
// setValue turns each value into what the editor shows (the radar's target, unit, times and
// active sides, the unit of the level sliders, the channel-order and preset labels, the grey of
// the locked settings, the overlay at an unsupported sample rate). The radar exists only while
// the editor is open; the editor hands it in and takes it back.
//
// Ownership: the set holds a reference to every view it made and releases each completely when it
// goes (labels and pictures, the registered controls, then the main view): the views must be out
// of any frame by then or go with it. Bitmaps come from the container, which must outlive the set.
// GUI thread only.
class CSRVMivoCtrlSet : public CSRVMivoCtrlBaseSet {
public:
    // Not owned, all outlive the set: `listener`, the editor, hears every control; `controller`
    // (may be null) and `container` (the product's bitmaps and layout; must not be null);
    // `paramInfo` (may be null: the sliders then run from 0 to 1 and the menus are empty).
    // Builds every view and runs pushDefaults.
    CSRVMivoCtrlSet(mivokit::IControlListener* listener, Sorvin::ISRVSDKController* controller,
                    CSRVMivoGUIContainer* container, const CSRVMivoParamInfo* paramInfo);
    ~CSRVMivoCtrlSet() override;

    // Once per editor idle. A preset change reported since the last call ("DPN") shows "-" on
    // the preset label at once. The rest runs at most every 50 ms of the frame's clock (nothing
    // while the frame's clock reads 0), and only with a radar and no rate overlay:
    // - the first such refresh fetches and pushes both histories, and nothing else;
    // - every second one fetches both histories while a side is active or a history refresh is
    //   pending (which it clears);
    // - every one pushes the histories with the plug-in's write positions (pushHistories);
    // - every tenth one takes the pass-done flags ("GAD", "GPD") and reads each finished pass's
    //   summary (19 floats) for its side of the radar. A reply of another length leaves the
    //   radar's summary as it was; the flag is cleared all the same.
    void refresh() override;
    // Reads both histories from the plug-in (data kinds 0 and 1); each is kept only when all
    // 360 values came back.
    void fetchHistories();
    // Hands both histories to the radar with the write positions of status values 9 and 10.
    void pushHistories();
    // The frame's clock of the open editor (the frame holding the Target control), 0 when closed.
    mivokit::TickCount currentTicks() const;
    // Where the pass-done and preset-changed flags come from (not owned; the editor's; null: no
    // flags).
    void setTextReceiver(EditorTextReceiver* receiver) noexcept { textReceiver_ = receiver; }
    const std::vector<float>& getSourceHistory() const noexcept { return sourceHistory_; }
    const std::vector<float>& getProcessedHistory() const noexcept { return processedHistory_; }
    // The table of what each value index drives (positions: the index less kValueIndexBase):
    //   0 Target: the radar's target (radarTargetFromNormalised);
    //   6 Loudness Unit: "LUFS" below 0.5, else "LKFS", for the radar and the Target and SMax
    //     sliders;
    //   7 Surr. Ch. Order: the channel-order label shows "Film", "SMPTE/ITU" or "DTS";
    //   12 input channels: kept and handed to the radar;
    //   13 rate supported: exactly 1 removes the overlay, anything else shows it;
    //   14, 15 analysis and correction available: that side of the radar active when exactly 1;
    //     when not, a history refresh is due;
    //   16, 17 pass status: exactly 1 clears that side's results on the radar (the lamp shows the
    //     value by itself);
    //   18 programme length: the radar's time (programmeLengthText);
    //   19 length class: the radar's full-circle text (fullCircleText);
    //   20 pass finished: exactly 1 enables the settings, anything else locks them;
    //   21 preset number, 22 preset modified (above 0.5): the preset label.
    // Other indices change nothing here. Without a radar, the radar's part is skipped.
    void setValue(std::int32_t index, float value) override;
    bool handleValueChanged(mivokit::CControl* control) override;

    // The preset label: "-" when modified, else the (short) name of the factory preset, or empty
    // (presetLabelText). Redraws the label.
    void updatePresetLabel();
    // Enabled: every setting takes input. Disabled: the sliders, the profile menu and the two
    // labels over menus are greyed and take no input; the preset and channel-order menus only
    // take no input.
    void setSettingsEnabled(bool enabled);
    // Shown: an opaque grey container over the whole main view with "Unsupported sample rate"
    // centred in it, and the radar hidden. Removed: the container goes and the radar shows again,
    // unless the radar is covered. Removing when none is shown does nothing.
    void showRateOverlay(bool show);
    // While covered (the about box is shown over the editor), removing the overlay leaves the radar
    // hidden: whoever covered it shows it again, as the overlay then wants (isRateUnsupported).
    void setRadarCovered(bool covered) noexcept { radarCovered_ = covered; }
    bool isRadarCovered() const noexcept { return radarCovered_; }

    // The radar while the editor is open (not owned), or null. setRadar(null) forgets it.
    void setRadar(BKVuRadar* radar) noexcept { radar_ = radar; }
    BKVuRadar* getRadar() const noexcept { return radar_; }
    // Forgets the radar and hands it back.
    BKVuRadar* takeRadar() noexcept;

    mivokit::CViewContainer* getMainView() const noexcept { return mainView_; }
    mivokit::CViewContainer* getSettingsPanel() const noexcept { return settingsPanel_; }
    mivokit::CViewContainer* getRateOverlay() const noexcept { return rateOverlay_; }
    BKTextLabel* getPresetLabel() const noexcept { return presetLabel_; }
    BKTextLabel* getChannelOrderLabel() const noexcept { return channelOrderLabel_; }
    mivokit::CView* getStripView() const noexcept { return stripView_; }
    mivokit::CMovieBitmap* getAboutPicture() const noexcept { return aboutPicture_; }
    Sorvin::ISRVSDKController* getController() const noexcept { return controller_; }

    bool isRateUnsupported() const noexcept { return rateUnsupported_; }
    bool areSettingsEnabled() const noexcept { return settingsEnabled_; }
    std::int32_t getChannelCount() const noexcept { return channelCount_; }
    std::optional<std::int8_t> getPresetIndex() const noexcept { return presetIndex_; }
    bool isPresetModified() const noexcept { return presetModified_; }
    bool isAnalysisActive() const noexcept { return analysisActive_; }
    bool isCorrectionActive() const noexcept { return correctionActive_; }
    bool isHistoryRefreshPending() const noexcept { return historyRefreshPending_; }

    // The colour and font of the set's texts: (214, 214, 214, 255), Arial 11.
    static constexpr mivokit::CColor kTextColour{214, 214, 214, 255};
    static constexpr mivokit::CCoord kTextFontSizePx = 11;
    // Slots of a history, floats of a pass summary.
    static constexpr std::int32_t kHistoryLength = 360;
    static constexpr std::int32_t kSummaryLength = 19;
    // The shortest time between two refreshes that read the plug-in.
    static constexpr std::uint32_t kRefreshPeriodMs = 50;

private:
    // Layout (CSRVMivoCtrlSet.cpp).
    void buildMainView();
    void buildSettingsPanel();
    // Where the control of `row` (0 to 3) in `column` (0 or 1) of the settings panel goes: the size
    // of bitmap `bitmapId`.
    mivokit::CRect controlRect(std::int32_t column, std::int32_t row, std::int32_t bitmapId) const;
    void addNameLabel(std::int32_t column, std::int32_t row, std::int32_t uiText);
    CHorizontalSliderWithText* addSlider(std::int32_t column, std::int32_t row, std::int32_t position,
                                         const char* unit);
    BKOptionMenu* addListMenu(std::int32_t column, std::int32_t row, std::int32_t position, std::int32_t style);
    BKTextLabel* addOverlayLabel(mivokit::COptionMenu* menu, const char* text);
    // Keeps `view` for release at destruction; returns it.
    template <class View>
    View* keep(View* view);
    // Registers `control` under `tag`, the registry holding a reference of its own.
    void registerControl(std::int32_t tag, mivokit::CControl* control);

    // Refresh (CSRVMivoCtrlSetRefresh.cpp): reads data kind `kind` into `history` when all its
    // slots came back.
    void fetchHistory(std::int32_t kind, std::vector<float>& history);
    // Reads a summary of data kind `kind` for the radar's `side`.
    void fetchSummary(std::int32_t kind, int side);

    // Values (CSRVMivoCtrlSetValues.cpp).
    void showLoudnessUnit(float normalised);
    void showChannelOrder(float normalised);
    void setSideActive(int side, bool active);

    mivokit::IControlListener* listener_;      // not owned: the editor
    Sorvin::ISRVSDKController* controller_;    // not owned, may be null
    CSRVMivoGUIContainer* container_;          // not owned
    UITextTable uiTexts_;
    mivokit::SharedPointer<mivokit::CFontDesc> textFont_;

    mivokit::CViewContainer* mainView_ = nullptr;      // one reference held
    mivokit::CViewContainer* settingsPanel_ = nullptr; // held by the main view
    mivokit::CViewContainer* rateOverlay_ = nullptr;   // held by the main view while shown
    BKTextLabel* presetLabel_ = nullptr;               // in labels_
    BKTextLabel* channelOrderLabel_ = nullptr;         // in labels_
    mivokit::CView* stripView_ = nullptr;              // in labels_
    mivokit::CMovieBitmap* aboutPicture_ = nullptr;    // one reference held
    std::vector<mivokit::CView*> labels_;              // views released completely at destruction
    BKVuRadar* radar_ = nullptr;                       // not owned; the editor's while open

    EditorTextReceiver* textReceiver_ = nullptr;       // not owned
    std::vector<float> sourceHistory_;                 // kHistoryLength values, zero at first
    std::vector<float> processedHistory_;
    std::vector<float> readBuffer_;                    // the histories' reads
    std::vector<float> summaryBuffer_;                 // the summaries' reads
    mivokit::TickCount lastRefreshTicks_ = 0;
    bool firstRefresh_ = true;
    std::int32_t refreshCounter_ = 0;

    std::int32_t channelCount_ = 2;
    std::optional<std::int8_t> presetIndex_{0}; // none: a number outside the int8 range
    bool presetModified_ = true;
    bool analysisActive_ = false;
    bool correctionActive_ = false;
    bool historyRefreshPending_ = false;
    bool rateUnsupported_ = false;
    bool radarCovered_ = false;
    bool settingsEnabled_ = true;
};
