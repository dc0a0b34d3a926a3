// The processor object behind CreateBKLoudnessProc.
#pragma once

#include "BKLoudnessProc.h"
#include "CorrectionPlan.h"
#include "FiniteInput.h"
#include "FrameDelay.h"
#include "LoudnessMeter.h"
#include "ProcessorFormat.h"
#include "SummaryWriter.h"
#include "TruePeakLimiter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace bkloudness {

// Runs the analysis pass (source meter, output = delayed input) and the correction pass (static
// gain and true-peak limiter, output meter on the corrected signal) described in BKLoudnessProc.h.
class LoudnessProcessor final : public BKLoudnessProc {
public:
    LoudnessProcessor() = default;
    ~LoudnessProcessor() = default;

    BKLoudnessProcResult Configure(const LoudnessProcFormat* format, const LoudnessProcSettings* settings) noexcept override;
    BKLoudnessProcResult Begin(int32_t mode, LoudnessProcessedCallback callback, void* context) noexcept override;
    BKLoudnessProcResult Process(const float* const* channels, int32_t frames, void* scratch) noexcept override;
    BKLoudnessProcResult GetResults(int32_t mode, LoudnessResults* results) noexcept override;
    BKLoudnessProcResult GetSummary(LoudnessSummary* summary) noexcept override;

private:
    enum class Pass { None, Analysis, Correction };

    // Everything Configure allocates; replaced whole so that a failed Configure changes nothing.
    struct Engine {
        ProcessorFormat format;
        CorrectionSettings settings;
        FiniteInput input;          // what both passes read in place of the caller's samples
        LoudnessMeter source;
        ProgrammeRecord record;     // fed by the source meter, read by the correction plan
        LimiterModel model;
        LoudnessMeter output;
        TruePeakLimiter limiter;
        FrameDelay delay;
        std::vector<std::vector<float>> processed;   // the callback's audio of one Process call
        std::vector<float*> processedPointers;
    };

    void analyse(const float* const* channels, int frames) noexcept;
    void correct(const float* const* channels, int frames) noexcept;
    CorrectionPlan planFromAnalysis() noexcept;
    PassFacts analysisFacts() noexcept;
    PassFacts correctionFacts() const noexcept;

    std::unique_ptr<Engine> engine_;
    Pass pass_ = Pass::None;
    bool analysed_ = false;            // an analysis pass began since Configure
    bool corrected_ = false;           // a correction pass began since the last analysis began
    LoudnessProcessedCallback callback_ = nullptr;
    void* context_ = nullptr;
    CorrectionPlan plan_;
    // The plan of the source as analysed up to sourcePlannedFrames_ (-1: none): planning runs the
    // limiter model over the whole record, so repeated reads of the analysis summary reuse it.
    CorrectionPlan sourcePlan_;
    int64_t sourcePlannedFrames_ = -1;
    int64_t primingLeft_ = 0;          // leading output frames of the correction pass still to leave unmeasured
    // Damaged samples of each pass's input (FiniteInput), read as silence.
    int64_t sourceDamaged_ = 0;
    int64_t correctionDamaged_ = 0;
};

} // namespace bkloudness
