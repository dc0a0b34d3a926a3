// The control set's pull of radar data from the plug-in, once per editor idle at most every 50 ms.

#include "CSRVMivoCtrlSet.h"

#include "BKTextLabel.h"
#include "BKVuRadar.h"
#include "EditorTextReceiver.h"
#include "ISRVSDKController.h"
#include "ProductStatusValues.h"

#include "CControl.h"
#include "CFrame.h"

#include <algorithm>
#include <span>

namespace {

// The plug-in's data arrays.
enum DataKind : std::int32_t {
    kSourceHistoryKind = 0,
    kProcessedHistoryKind = 1,
    kAnalysisSummaryKind = 2,
    kCorrectionSummaryKind = 3,
};

// Histories every second refresh, summaries every tenth.
constexpr std::int32_t kSummaryEvery = 10;

// A write position as the plug-in reports it (a whole slot number); anything that is no number
// within int32 reads as slot 0 rather than an undefined conversion.
std::int32_t slotPosition(double value)
{
    if (!(value >= -2147483648.0 && value < 2147483648.0)) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

mivokit::TickCount CSRVMivoCtrlSet::currentTicks() const
{
    const mivokit::CControl* target = find(kValueIndexBase);
    const mivokit::CFrame* frame = target != nullptr ? target->getFrame() : nullptr;
    return frame != nullptr ? frame->getTicks() : 0;
}

void CSRVMivoCtrlSet::refresh()
{
    // The preset-changed text may come from any thread: it leaves a flag, applied here.
    if (textReceiver_ != nullptr && textReceiver_->takePresetChanged() && presetLabel_ != nullptr) {
        presetLabel_->setText("-");
        presetLabel_->invalid();
    }

    const mivokit::TickCount now = currentTicks();
    if (now == 0 || mivokit::ticksBetween(lastRefreshTicks_, now) < kRefreshPeriodMs) {
        return;
    }
    lastRefreshTicks_ = now;
    if (radar_ == nullptr || rateUnsupported_) {
        return;
    }
    if (firstRefresh_) {
        fetchHistories();
        pushHistories();
        firstRefresh_ = false;
        return;
    }

    const bool odd = refreshCounter_ % 2 != 0;
    ++refreshCounter_;
    if (odd && (analysisActive_ || correctionActive_ || historyRefreshPending_)) {
        historyRefreshPending_ = false;
        fetchHistories();
    }
    pushHistories();

    if (refreshCounter_ % kSummaryEvery != 0) {
        return;
    }
    refreshCounter_ = 0;
    if (textReceiver_ == nullptr) {
        return;
    }
    if (textReceiver_->takeAnalysisDone()) {
        fetchSummary(kAnalysisSummaryKind, BKVuRadar::kSourceSide);
    }
    if (textReceiver_->takeCorrectionDone()) {
        fetchSummary(kCorrectionSummaryKind, BKVuRadar::kProcessedSide);
    }
}

void CSRVMivoCtrlSet::fetchHistories()
{
    fetchHistory(kSourceHistoryKind, sourceHistory_);
    fetchHistory(kProcessedHistoryKind, processedHistory_);
}

void CSRVMivoCtrlSet::fetchHistory(std::int32_t kind, std::vector<float>& history)
{
    if (controller_ == nullptr) {
        return;
    }
    // The read buffer keeps its storage from one read to the next.
    if (controller_->getDataArray(kind, readBuffer_) == kHistoryLength) {
        std::copy_n(readBuffer_.begin(), kHistoryLength, history.begin());
    }
}

void CSRVMivoCtrlSet::fetchSummary(std::int32_t kind, int side)
{
    if (controller_ == nullptr) {
        return;
    }
    // No capacity: the buffer comes back with exactly the reply's size.
    summaryBuffer_.clear();
    if (controller_->getDataArray(kind, summaryBuffer_) == kSummaryLength
        && summaryBuffer_.size() == static_cast<std::size_t>(kSummaryLength)) {
        radar_->setSummary(side, std::span<const float, kSummaryLength>(summaryBuffer_.data(), kSummaryLength));
    }
}

void CSRVMivoCtrlSet::pushHistories()
{
    if (radar_ == nullptr) {
        return;
    }
    std::int32_t sourcePosition = 0;
    std::int32_t processedPosition = 0;
    if (controller_ != nullptr) {
        // Whole slot numbers, 0 to 359; the radar takes them modulo 360.
        sourcePosition = slotPosition(controller_->getParameter(statusIndex(StatusSourceRadarPosition)));
        processedPosition = slotPosition(controller_->getParameter(statusIndex(StatusProcessedRadarPosition)));
    }
    radar_->setHistories({sourceHistory_.data(), sourcePosition}, {processedHistory_.data(), processedPosition}, 0.0f,
                         currentTicks());
}
