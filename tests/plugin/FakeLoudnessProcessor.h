#pragma once

#include "BKLoudnessProc.h"
#include "BKMivoDSP.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// A loudness processor that records every call and hands back, through the callback, each
// channel of its input negated, so that a test can tell processed output from a copy of the input.
// Each fake writes into its own log, which outlives it.
struct FakeProcessorLog
{
    struct Chunk
    {
        int frames = 0;
        std::vector<float> firstSamples; // the first sample of each channel as the processor saw it
    };

    bool destroyed = false;
    int configureCount = 0;
    LoudnessProcFormat format{};
    LoudnessProcSettings settings{};
    std::vector<int> beginModes;
    std::vector<int> resultModes;
    std::vector<Chunk> chunks;
    // What the fake does: the summary it gives, how many frames more than it was given it hands
    // back (the callback must not copy them), and whether it calls back at all.
    LoudnessSummary summary{};
    int extraCallbackFrames = 0;
    bool callsBack = true;
    // Run on entry to GetResults and GetSummary, where the real processor plans the correction
    // (it may run twice per finish); a test holds the finish there.
    std::function<void()> whilePlanning;
};

class FakeLoudnessProcessor final : public BKLoudnessProc
{
public:
    explicit FakeLoudnessProcessor(std::shared_ptr<FakeProcessorLog> log) : log_(std::move(log)) {}
    ~FakeLoudnessProcessor() { log_->destroyed = true; }

    BKLoudnessProcResult Configure(const LoudnessProcFormat* format, const LoudnessProcSettings* settings) override
    {
        ++log_->configureCount;
        log_->format = *format;
        log_->settings = *settings;
        return BKLoudnessProcResult::Ok;
    }
    BKLoudnessProcResult Begin(int32_t mode, LoudnessProcessedCallback callback, void* context) override
    {
        log_->beginModes.push_back(mode);
        callback_ = callback;
        context_ = context;
        return BKLoudnessProcResult::Ok;
    }
    BKLoudnessProcResult Process(const float* const* channels, int32_t frames, void*) override
    {
        const int channelCount = log_->format.channelMode;
        FakeProcessorLog::Chunk chunk;
        chunk.frames = frames;
        for (int c = 0; c < channelCount; ++c)
            chunk.firstSamples.push_back(channels[c][0]);
        log_->chunks.push_back(std::move(chunk));
        if (!log_->callsBack || callback_ == nullptr)
            return BKLoudnessProcResult::Ok;
        const int handedBack = frames + log_->extraCallbackFrames;
        std::array<std::vector<float>, 6> processed;
        std::array<const float*, 6> pointers{};
        for (int c = 0; c < channelCount; ++c)
        {
            processed[static_cast<size_t>(c)].assign(static_cast<size_t>(handedBack), 0.0f);
            for (int i = 0; i < frames; ++i)
                processed[static_cast<size_t>(c)][static_cast<size_t>(i)] = -channels[c][i];
            pointers[static_cast<size_t>(c)] = processed[static_cast<size_t>(c)].data();
        }
        callback_(context_, pointers.data(), handedBack);
        return BKLoudnessProcResult::Ok;
    }
    BKLoudnessProcResult GetResults(int32_t mode, LoudnessResults* results) override
    {
        if (log_->whilePlanning)
            log_->whilePlanning();
        log_->resultModes.push_back(mode);
        *results = LoudnessResults{};
        return BKLoudnessProcResult::Ok;
    }
    BKLoudnessProcResult GetSummary(LoudnessSummary* summary) override
    {
        if (log_->whilePlanning)
            log_->whilePlanning();
        *summary = log_->summary;
        return BKLoudnessProcResult::Ok;
    }

private:
    std::shared_ptr<FakeProcessorLog> log_;
    LoudnessProcessedCallback callback_ = nullptr;
    void* context_ = nullptr;
};

// Makes fakes for a correction DSP object and keeps the log of each, in order of creation.
struct FakeProcessorFactory
{
    std::vector<std::shared_ptr<FakeProcessorLog>> logs;
    // Given to each new fake before its first call.
    FakeProcessorLog settingsForNext;

    LoudnessProcessorFactory factory()
    {
        LoudnessProcessorFactory made;
        made.create = [this]() -> BKLoudnessProc* {
            logs.push_back(std::make_shared<FakeProcessorLog>(settingsForNext));
            return new FakeLoudnessProcessor(logs.back());
        };
        made.destroy = [](BKLoudnessProc* processor) { delete static_cast<FakeLoudnessProcessor*>(processor); };
        return made;
    }

    FakeProcessorLog& last() { return *logs.back(); }
};
