// What each value index drives in the product editor's control set.
#include "CSRVMivoCtrlSet.h"

#include "BKOptionMenu.h"
#include "BKTextLabel.h"
#include "BKVuRadar.h"
#include "CHorizontalSliderWithText.h"
#include "CSRVMivoParamInfo.h"
#include "EditorCommandTags.h"
#include "ParamDescriptor.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"
#include "StatusReadouts.h"
#include "WholeNumber.h"

#include "CTextLabel.h"
#include "CViewContainer.h"

#include <algorithm>
#include <cstdint>

namespace {

// UI texts (UITextTable): the short channel-order names 18 to 20, and the overlay's text.
constexpr std::int32_t kFirstShortChannelOrderText = 18;
// Channel-order positions 0 to 2 pick texts 18 to 20; a rounded position outside that range leaves
// the label as it was.
constexpr std::int32_t kChannelOrderCount = 3;
constexpr std::int32_t kUnsupportedRateText = 21;

// The overlay's background; the container is made non-transparent, so it paints this colour over
// the whole main view.
constexpr mivokit::CColor kOverlayColour{150, 150, 150, 220};
constexpr mivokit::CCoord kOverlayFontSizePx = 12;
// The text spans the overlay's width less this inset on each side.
constexpr mivokit::CCoord kOverlayTextInsetPx = 10;
// The text's row height, centred vertically: its top is (height − 16) / 2, so 180 for a 376-pixel
// view.
constexpr mivokit::CCoord kOverlayTextHeightPx = 16;

// The plug-in reports its yes/no status values as exactly 0 or 1; anything but 1 counts as no.
bool isExactlyOne(float value) noexcept
{
    // An exact comparison, so a value such as 0.999 or a NaN counts as no.
    return value == 1.0f;
}

} // namespace

// Both the editor's setParameter and the set reach here after the control, if any, already holds
// the value. This method only drives the views derived from it.
void CSRVMivoCtrlSet::setValue(std::int32_t index, float value)
{
    // Tags are value indices, so the switch works on the position. For example, kValueIndexBase +
    // 13 lands on StatusRateSupported.
    switch (index - kValueIndexBase) {
    case ParamTarget:
        if (radar_ != nullptr) {
            // The target is stored nowhere else: a change while the editor is closed reaches the
            // radar only when open marks every value changed again.
            radar_->setTarget(radarTargetFromNormalised(value));
        }
        break;
    case ParamLoudnessUnit:
        showLoudnessUnit(value);
        break;
    case ParamSurroundChannelOrder:
        showChannelOrder(value);
        break;
    case StatusInputChannels:
        // Truncated to a whole number, then clamped to the int32 range so the narrowing cast
        // cannot overflow.
        channelCount_ = static_cast<std::int32_t>(
            std::clamp<long>(truncateToWhole(value), INT32_MIN, INT32_MAX));
        // The count is kept even without a radar.
        if (radar_ != nullptr) {
            radar_->setChannelCount(channelCount_);
        }
        break;
    case StatusRateSupported:
        // Inverted: only exactly 1 ("supported") removes the overlay, and every other value shows
        // it.
        showRateOverlay(!isExactlyOne(value));
        break;
    case StatusAnalysisAvailable:
        // When the side turns inactive, setSideActive also flags a history refresh.
        setSideActive(BKVuRadar::kSourceSide, isExactlyOne(value));
        break;
    case StatusCorrectionAvailable:
        setSideActive(BKVuRadar::kProcessedSide, isExactlyOne(value));
        break;
    case StatusAnalysis:
        // Only the start of a pass (exactly 1) wipes that side's results; other values leave the
        // radar's summary alone.
        if (radar_ != nullptr && isExactlyOne(value)) {
            radar_->clearResult(BKVuRadar::kSourceSide);
        }
        break;
    case StatusCorrection:
        if (radar_ != nullptr && isExactlyOne(value)) {
            radar_->clearResult(BKVuRadar::kProcessedSide);
        }
        break;
    case StatusProgrammeSeconds:
        if (radar_ != nullptr) {
            radar_->setTimeText(programmeLengthText(value));
        }
        break;
    case StatusLengthClass:
        if (radar_ != nullptr) {
            radar_->setFullCircleText(fullCircleText(value));
        }
        break;
    case StatusPassFinished:
        setSettingsEnabled(isExactlyOne(value));
        break;
    case StatusPresetNumber:
        // Both preset cases rebuild the label from the two stored fields. Either can arrive first
        // with the same result.
        presetIndex_ = presetIndexFromStatus(value);
        updatePresetLabel();
        break;
    case StatusPresetModified:
        // The threshold is 0.5, so 0.4 counts as unmodified and 0.6 as modified.
        presetModified_ = value > 0.5f;
        updatePresetLabel();
        break;
    default:
        break;
    }
}

void CSRVMivoCtrlSet::showLoudnessUnit(float normalised)
{
    // The same unit string goes to the radar and to both level sliders, and each slider is
    // redrawn.
    const char* unit = loudnessUnitText(normalised);
    if (radar_ != nullptr) {
        radar_->setUnitText(unit);
    }
    for (const ProductParameter level : {ParamTarget, ParamSMax}) {
        // The dynamic_cast skips a tag with no control or with a control of another type.
        if (auto* slider = dynamic_cast<CHorizontalSliderWithText*>(find(parameterId(level)))) {
            slider->setUnit(unit);
            slider->invalid();
        }
    }
}

void CSRVMivoCtrlSet::showChannelOrder(float normalised)
{
    // The descriptor turns the normalised value into a list position. Without parameter info or
    // the label, nothing changes.
    const ParamDescriptor* descriptor =
        getParamInfo() != nullptr ? getParamInfo()->GetDescriptor(parameterId(ParamSurroundChannelOrder)) : nullptr;
    if (descriptor == nullptr || channelOrderLabel_ == nullptr) {
        return;
    }
    // For example, a plain value of 1.0 gives position 1, which shows text 19.
    const long order = roundListPosition(descriptor->NormalisedToPlain(normalised));
    if (order < 0 || order >= kChannelOrderCount) {
        return;
    }
    channelOrderLabel_->setText(uiTexts_.getText(kFirstShortChannelOrderText + static_cast<std::int32_t>(order)));
}

void CSRVMivoCtrlSet::setSideActive(int side, bool active)
{
    (side == BKVuRadar::kSourceSide ? analysisActive_ : correctionActive_) = active;
    if (radar_ != nullptr) {
        if (side == BKVuRadar::kSourceSide) {
            radar_->setSourceActive(active);
        } else {
            radar_->setProcessedActive(active);
        }
    }
    // Only turning a side inactive flags the refresh. Refresh clears the flag on its next history
    // fetch, so the radar gets the final histories.
    if (!active) {
        historyRefreshPending_ = true;
    }
}

void CSRVMivoCtrlSet::updatePresetLabel()
{
    if (presetLabel_ == nullptr) {
        return;
    }
    const FactoryPresetMap presets =
        getParamInfo() != nullptr ? getParamInfo()->GetFactoryPresets() : FactoryPresetMap();
    // presetLabelText chooses between "-", the factory name and empty.
    presetLabel_->setText(presetLabelText(presets, presetIndex_, presetModified_));
    presetLabel_->invalid();
}

void CSRVMivoCtrlSet::setSettingsEnabled(bool enabled)
{
    settingsEnabled_ = enabled;
    // The two labels sit over the preset and channel-order menus and show the grey for them.
    for (BKTextLabel* label : {presetLabel_, channelOrderLabel_}) {
        if (label != nullptr) {
            label->setEnabled(enabled);
        }
    }
    if (auto* profileMenu = dynamic_cast<BKOptionMenu*>(find(parameterId(ParamTruePeakProfile)))) {
        profileMenu->setEnabled(enabled);
    }
    for (const ProductParameter level :
         {ParamTarget, ParamMaxBoost, ParamMaxReduction, ParamSMax, ParamTruePeakThreshold}) {
        if (auto* slider = dynamic_cast<CHorizontalSliderWithText*>(find(parameterId(level)))) {
            slider->setEnabled(enabled);
        }
    }
    // These two keep their look: their labels show the grey.
    for (const std::int32_t tag : {kPresetMenuTag, parameterId(ParamSurroundChannelOrder)}) {
        if (mivokit::CControl* menu = find(tag)) {
            // Only mouse input is switched off, so the menus keep their look.
            menu->setMouseEnabled(enabled);
        }
    }
}

void CSRVMivoCtrlSet::showRateOverlay(bool show)
{
    // The flag is set before anything is built, so refresh stops reading the plug-in at once.
    rateUnsupported_ = show;
    if (show) {
        // At most one overlay exists; a repeated show keeps the existing one.
        if (rateOverlay_ == nullptr) {
            // The overlay covers the main view, which the constructor builds.
            const mivokit::CRect area(0, 0, mainView_->getWidth(), mainView_->getHeight());
            rateOverlay_ = new mivokit::CViewContainer(area);
            rateOverlay_->setTransparency(false);
            rateOverlay_->setBackgroundColor(kOverlayColour);
            // For example, a 376-pixel-high view gives a text top of (376 − 16) / 2 = 180.
            const mivokit::CCoord textTop = (area.getHeight() - kOverlayTextHeightPx) / 2;
            auto* text = new mivokit::CTextLabel(mivokit::CRect(kOverlayTextInsetPx, textTop,
                                                                area.getWidth() - kOverlayTextInsetPx,
                                                                textTop + kOverlayTextHeightPx),
                                                 uiTexts_.getText(kUnsupportedRateText));
            text->setTransparency(true);
            text->setFont(mivokit::makeOwned<mivokit::CFontDesc>("Arial", kOverlayFontSizePx).get());
            text->setFontColor(mivokit::kWhiteCColor);
            rateOverlay_->addView(text);
            // Added last, so the overlay lies over every other view of the main view.
            mainView_->addView(rateOverlay_);
        }
        if (radar_ != nullptr) {
            // The radar draws over the frame's views, so it must be hidden rather than covered.
            radar_->setVisible(false);
            radar_->reposition();
        }
        return;
    }
    if (rateOverlay_ == nullptr) {
        return;
    }
    // Removed with its text and released, and the pointer is cleared, so the next show builds a
    // new overlay.
    mainView_->removeView(rateOverlay_, true);
    rateOverlay_ = nullptr;
    // While the about box covers the radar, closeAbout decides its visibility instead.
    if (radar_ != nullptr && !radarCovered_) {
        radar_->setVisible(true);
    }
}
