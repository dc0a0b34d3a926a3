#include "LoudnessProcessor.h"

#include "DenormalGuard.h"
#include "LoudnessUnits.h"
#include "SummaryWriter.h"

#include <algorithm>
#include <new>

namespace bkloudness {

BKLoudnessProcResult LoudnessProcessor::Configure(const LoudnessProcFormat* format, const LoudnessProcSettings* settings) noexcept
{
    if (format == nullptr || settings == nullptr)
        return BKLoudnessProcResult::InvalidArgument;
    const std::optional<ProcessorFormat> checkedFormat = makeProcessorFormat(*format);
    const std::optional<CorrectionSettings> checkedSettings = makeCorrectionSettings(*settings);
    if (!checkedFormat || !checkedSettings)
        return BKLoudnessProcResult::UnsupportedFormat;
    try {
        auto engine = std::make_unique<Engine>();
        engine->format = *checkedFormat;
        engine->settings = *checkedSettings;
        engine->input.prepare(engine->format.channels, engine->format.maxFrames);
        engine->source.prepare(engine->format);
        engine->record.prepare(engine->format);
        engine->source.attach(&engine->record);
        engine->output.prepare(engine->format);
        if (!engine->limiter.prepare(engine->format.sampleRateHz, engine->format.channels, engine->format.maxFrames,
                                     engine->format.latencyFrames))
            return BKLoudnessProcResult::UnsupportedFormat;
        engine->model.prepare(engine->format.sampleRateHz, engine->limiter.attackFrames(), TruePeakLimiter::holdRadius);
        engine->delay.prepare(engine->format.channels, engine->format.latencyFrames, engine->format.maxFrames);
        engine->processed.assign(static_cast<size_t>(engine->format.channels),
                                 std::vector<float>(static_cast<size_t>(engine->format.maxFrames), 0.0f));
        for (auto& channel : engine->processed)
            engine->processedPointers.push_back(channel.data());
        engine_ = std::move(engine);
    } catch (const std::bad_alloc&) {
        return BKLoudnessProcResult::OutOfMemory;
    }
    pass_ = Pass::None;
    analysed_ = false;
    corrected_ = false;
    callback_ = nullptr;
    context_ = nullptr;
    plan_ = {};
    sourcePlannedFrames_ = -1;
    sourceDamaged_ = 0;
    correctionDamaged_ = 0;
    return BKLoudnessProcResult::Ok;
}

BKLoudnessProcResult LoudnessProcessor::Begin(int32_t mode, LoudnessProcessedCallback callback, void* context) noexcept
{
    if (mode != 1 && mode != 2)
        return BKLoudnessProcResult::InvalidArgument;
    if (!engine_)
        return BKLoudnessProcResult::NotConfigured;
    Engine& e = *engine_;
    callback_ = callback;
    context_ = context;
    if (mode == 1) {
        e.source.reset();
        e.record.reset();
        sourcePlannedFrames_ = -1;
        sourceDamaged_ = 0;
        e.delay.reset();
        pass_ = Pass::Analysis;
        analysed_ = true;
        corrected_ = false;
        return BKLoudnessProcResult::Ok;
    }
    plan_ = analysed_ ? planFromAnalysis() : planCorrection(std::nullopt, e.settings);
    e.limiter.start(dbToAmplitude(plan_.ceilingDbtp), limiterProfile(e.settings.profile));
    e.output.reset();
    primingLeft_ = e.format.latencyFrames;
    correctionDamaged_ = 0;
    pass_ = Pass::Correction;
    corrected_ = true;
    return BKLoudnessProcResult::Ok;
}

BKLoudnessProcResult LoudnessProcessor::Process(const float* const* channels, int32_t frames, void* /*scratch*/) noexcept
{
    if (!engine_)
        return BKLoudnessProcResult::NotConfigured;
    if (pass_ == Pass::None)
        return BKLoudnessProcResult::NoPass;
    if (channels == nullptr || frames < 1 || frames > engine_->format.maxFrames)
        return BKLoudnessProcResult::InvalidArgument;
    for (int c = 0; c < engine_->format.channels; ++c)
        if (channels[c] == nullptr)
            return BKLoudnessProcResult::InvalidArgument;
    {
        const DenormalGuard guard;
        const FiniteInput::Read input = engine_->input.read(channels, frames);
        if (pass_ == Pass::Analysis) {
            sourceDamaged_ += input.damaged;
            analyse(input.channels, frames);
        } else {
            correctionDamaged_ += input.damaged;
            correct(input.channels, frames);
        }
    }
    if (callback_ != nullptr)
        callback_(context_, engine_->processedPointers.data(), frames);
    return BKLoudnessProcResult::Ok;
}

void LoudnessProcessor::analyse(const float* const* channels, int frames) noexcept
{
    Engine& e = *engine_;
    e.source.process(channels, frames);
    e.delay.process(channels, frames, e.processedPointers.data());
}

void LoudnessProcessor::correct(const float* const* channels, int frames) noexcept
{
    Engine& e = *engine_;
    e.limiter.process(channels, frames, static_cast<float>(dbToAmplitude(plan_.gainDb)), e.processedPointers.data());
    // The first latencyFrames frames of the pass are the delay's silence, not the programme.
    const auto skip = static_cast<int>(std::min<int64_t>(primingLeft_, frames));
    primingLeft_ -= skip;
    if (skip < frames) {
        const float* measured[maxChannels];
        for (int c = 0; c < e.format.channels; ++c)
            measured[c] = e.processedPointers[c] + skip;
        e.output.process(measured, frames - skip);
    }
}

CorrectionPlan LoudnessProcessor::planFromAnalysis() noexcept
{
    Engine& e = *engine_;
    const LoudnessMeasurement source = e.source.measure();
    if (sourcePlannedFrames_ != source.frames) {
        sourcePlan_ = planCorrection(source, e.settings, {&e.record, &e.model});
        sourcePlannedFrames_ = source.frames;
    }
    return sourcePlan_;
}

PassFacts LoudnessProcessor::analysisFacts() noexcept
{
    const Engine& e = *engine_;
    const CorrectionPlan plan = planFromAnalysis();
    PassFacts facts;
    facts.mode = 1;
    facts.gainDb = plan.gainDb;
    facts.warningBits = plan.warningBits | (sourceDamaged_ > 0 ? LoudnessWarningDamagedSamples : 0u);
    facts.sampleRateHz = e.format.sampleRateHz;
    return facts;
}

PassFacts LoudnessProcessor::correctionFacts() const noexcept
{
    const Engine& e = *engine_;
    PassFacts facts;
    facts.mode = 2;
    facts.gainDb = plan_.gainDb;
    facts.lowestLimiterGain = e.limiter.lowestGain();
    facts.warningBits = plan_.warningBits | checkCorrectedOutput(e.output.measure(), e.settings);
    // The plan was made of the source with those samples silent, and the output holds them silent.
    if (sourceDamaged_ > 0 || correctionDamaged_ > 0)
        facts.warningBits |= LoudnessWarningDamagedSamples;
    facts.sampleRateHz = e.format.sampleRateHz;
    return facts;
}

BKLoudnessProcResult LoudnessProcessor::GetResults(int32_t mode, LoudnessResults* results) noexcept
{
    if (results == nullptr || (mode != 1 && mode != 2))
        return BKLoudnessProcResult::InvalidArgument;
    *results = emptyResults(mode);
    if (!engine_)
        return BKLoudnessProcResult::NotConfigured;
    if (mode == 1 && analysed_) {
        *results = makeResults(engine_->source.measure(), analysisFacts());
        return BKLoudnessProcResult::Ok;
    }
    if (mode == 2 && corrected_) {
        *results = makeResults(engine_->output.measure(), correctionFacts());
        return BKLoudnessProcResult::Ok;
    }
    return BKLoudnessProcResult::NoPass;
}

BKLoudnessProcResult LoudnessProcessor::GetSummary(LoudnessSummary* summary) noexcept
{
    if (summary == nullptr)
        return BKLoudnessProcResult::InvalidArgument;
    *summary = emptySummary();
    if (!engine_)
        return BKLoudnessProcResult::NotConfigured;
    if (corrected_) {
        *summary = makeSummary(engine_->output.measure(), correctionFacts());
        return BKLoudnessProcResult::Ok;
    }
    if (analysed_) {
        *summary = makeSummary(engine_->source.measure(), analysisFacts());
        return BKLoudnessProcResult::Ok;
    }
    return BKLoudnessProcResult::NoPass;
}

} // namespace bkloudness
