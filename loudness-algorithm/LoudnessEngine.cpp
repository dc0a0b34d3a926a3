#include "LoudnessEngine.h"

#include "LoudnessAlgorithmFactory.h"
#include "LoudnessDescriptorOutputs.h"
#include "LoudnessVariants.h"
#include "SRAlgorithmManager.h"
#include "SRDataObject.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

namespace
{
// The blocks and parameters the engine sets.
constexpr const char* kIntegratedHistogram = "2C4E5490";
constexpr const char* kRangeHistogram = "3B34B0DD";
constexpr const char* kGatesParm = "47159343";
constexpr const char* kLongWindow = "79668E51";
constexpr const char* kShortWindow = "F6DF053C";
constexpr const char* kWindowLengthParm = "41195FAF";

// The fade-in after a set-up or reset: sample k (1-based) is scaled by
// k x 0.002 until sample 500, which is scaled by 1.
constexpr int kFadeInSamples = 500;
constexpr float kFadeInGainStep = 0.002f;
// The radar maximum between two pushes starts below every level the algorithm outputs.
constexpr float kRadarIdleDb = -120.0f;
// One radar value every 1/6 s.
constexpr float kRadarValuesPerSecond = 6.0f;
// Above this rate the window integrators run at half the sample rate.
constexpr double kHalfRateAboveHz = 50000.0;

// Configuration bounds, inclusive.
constexpr float kMinTargetLufs = -36.0f;
constexpr float kMaxTargetLufs = -6.0f;
constexpr float kMinLongWindowSeconds = 3.0f;
constexpr float kMaxLongWindowSeconds = 480.0f;
// Compared in double precision, so that the float nearest 0.4 passes.
constexpr double kMinShortWindowSeconds = 0.4;
constexpr float kMaxShortWindowSeconds = 10.0f;
constexpr float kMinThresholdDbtp = -12.0f;
constexpr float kMaxThresholdDbtp = 3.0f;

// lower <= value <= upper; NaN is not.
template <class Bound>
bool within(float value, Bound lower, Bound upper)
{
    return value >= lower && value <= upper;
}

bool validConfig(const LoudnessEngineConfig& config)
{
    return within(config.targetLoudness, kMinTargetLufs, kMaxTargetLufs) &&
           within(config.longWindowSeconds, kMinLongWindowSeconds, kMaxLongWindowSeconds) &&
           within(static_cast<double>(config.shortWindowSeconds), kMinShortWindowSeconds,
                  static_cast<double>(kMaxShortWindowSeconds)) &&
           within(config.truePeakThreshold, kMinThresholdDbtp, kMaxThresholdDbtp);
}

// The sample-rate class of exactly that rate, or null.
const LoudnessVariant* variantFor(float sampleRateHz)
{
    for (const LoudnessVariant& variant : kLoudnessVariants)
    {
        if (static_cast<double>(sampleRateHz) == variant.sampleRateHz)
            return &variant;
    }
    return nullptr;
}

// A scalar, or the empty list (dimensions [0]).
SRDataObject* newScalar(double value)
{
    return new SRDataObject(value);
}

SRDataObject* newEmptyList()
{
    return new SRDataObject(std::uint64_t{0}, SRDataTypeDouble);
}

// Sets the two gating parameters of the histograms for the gating mode,
// the integrated-loudness histogram first; other modes set none.
void setGating(SRAlgorithmManager& manager, int gatingMode)
{
    switch (gatingMode)
    {
    case 0:
        manager.SetParameter(kIntegratedHistogram, kGatesParm, newEmptyList());
        manager.SetParameter(kRangeHistogram, kGatesParm, newScalar(-100.0));
        break;
    case 1:
        manager.SetParameter(kIntegratedHistogram, kGatesParm, newScalar(-10.0));
        manager.SetParameter(kRangeHistogram, kGatesParm, newEmptyList());
        break;
    case 2:
        manager.SetParameter(kIntegratedHistogram, kGatesParm, newScalar(-20.0));
        manager.SetParameter(kRangeHistogram, kGatesParm, newEmptyList());
        break;
    default:
        break;
    }
}

// Stops the algorithm when it streams: after a refused start it does not,
// and the manager refuses to stop it then.
void stopIfStreaming(SRAlgorithmManager& manager)
{
    if (manager.IsStreaming())
        manager.StopStreaming();
}

// Sends the whole configuration during a set-up: whether the algorithm took
// it. A window length the framework refuses (its text) or a configuration the
// engine refuses is not taken; what was sent before the refusal stays sent,
// the stored configuration stays as it was.
bool sendConfiguration(LoudnessEngineHandle* handle, const LoudnessEngineConfig& config)
{
    try
    {
        return ConfigureLoudnessEngine(handle, &config) == kLoudnessEngineOk;
    }
    catch (const char*)
    {
        return false;
    }
}

// Fade-in count 0, radar maximum -120, radar counter 0, histories cleared.
void clearRunningState(LoudnessEngine& engine)
{
    engine.fadeInCount = 0;
    engine.radarMaximumDb = kRadarIdleDb;
    engine.radarCounterSamples = 0.0f;
    for (RadarHistory& history : engine.radarHistories)
        history.Clear();
}

// Copies the block into the engine's input buffers, the samples still in the
// fade-in scaled: sample k after a set-up or reset by k x 0.002, all channels
// of a frame alike.
void fadeIn(LoudnessEngine& engine, const float* const* channels, int frames)
{
    const int fadedFrames = std::min(frames, kFadeInSamples - engine.fadeInCount);
    for (int frame = 0; frame < fadedFrames; ++frame)
    {
        const float gain = static_cast<float>(engine.fadeInCount + frame + 1) * kFadeInGainStep;
        for (int c = 0; c < engine.channelCount; ++c)
            engine.inputBuffers[static_cast<std::size_t>(c)][frame] = channels[c][frame] * gain;
    }
    for (int c = 0; c < engine.channelCount; ++c)
    {
        float* input = engine.inputBuffers[static_cast<std::size_t>(c)];
        std::copy(channels[c] + fadedFrames, channels[c] + frames, input + fadedFrames);
    }
    engine.fadeInCount += fadedFrames;
}

// The largest of values[0 .. count - 1] and start, as a frame-by-frame
// comparison finds it: a value replaces the largest only when it is greater
// (a NaN never does).
float largestOf(const float* values, int count, float start)
{
    float largest = start;
    for (int k = 0; k < count; ++k)
    {
        if (values[k] > largest)
            largest = values[k];
    }
    return largest;
}

// The largest output-1 value of every 1/6 s of audio into all nine histories.
// The counter and the period are whole numbers of samples (the period is a
// sixth of one of the four rates), so the frames up to the next radar value
// are counted in one addition and searched in one loop.
void feedRadar(LoudnessEngine& engine, int frames)
{
    const float* shortTerm = engine.radarSource;
    for (int frame = 0; frame < frames;)
    {
        const int due = static_cast<int>(engine.radarPeriodSamples - engine.radarCounterSamples);
        const int run = std::min(std::max(due, 1), frames - frame);
        engine.radarMaximumDb = largestOf(shortTerm + frame, run, engine.radarMaximumDb);
        engine.radarCounterSamples += static_cast<float>(run);
        frame += run;
        if (engine.radarCounterSamples >= engine.radarPeriodSamples)
        {
            for (RadarHistory& history : engine.radarHistories)
                history.Push(&engine.radarMaximumDb, 1);
            engine.radarMaximumDb = kRadarIdleDb;
            engine.radarCounterSamples -= engine.radarPeriodSamples;
        }
    }
}
} // namespace

LoudnessEngineHandle* CreateLoudnessEngine(LoudnessEngineHandle* handle)
{
    handle->engine = new LoudnessEngine();
    return handle;
}

void DestroyLoudnessEngine(LoudnessEngineHandle* handle)
{
    LoudnessEngine* engine = handle->engine;
    if (engine == nullptr)
        return;
    try
    {
        if (engine->manager != nullptr)
            stopIfStreaming(*engine->manager);
    }
    catch (...)
    {
        // The engine goes whatever the framework says about stopping.
    }
    DeleteAlgorithmManager(engine->manager);
    FreeEngineBuffers(engine);
    delete engine;
    handle->engine = nullptr;
}

int SetupLoudnessEngine(LoudnessEngineHandle* handle, int gatingMode, float sampleRateHz, int channelCount)
{
    LoudnessEngine& engine = *handle->engine;
    const LoudnessVariant* variant = variantFor(sampleRateHz);
    if (variant == nullptr || channelCount < 1 || channelCount > kEngineInputChannels)
        return kLoudnessEngineOutOfRange;

    engine.inSetUp = true;
    engine.setUpFailed = false;
    engine.gatingMode = gatingMode;
    engine.sampleRateHz = sampleRateHz;
    engine.radarPeriodSamples = sampleRateHz / kRadarValuesPerSecond;
    engine.channelCount = channelCount;
    if (engine.manager == nullptr)
        engine.manager = NewAlgorithmManager();
    else
        stopIfStreaming(*engine.manager);
    SRAlgorithmManager& manager = *engine.manager;
    manager.SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyDirect);
    try
    {
        manager.SetAlgorithm(variant->algorithmName);
        manager.SetMode(variant->modeName);
        manager.SetSampleRate(variant->sampleRateHz);
        setGating(manager, gatingMode);
        manager.StartStreaming();
    }
    catch (const char*)
    {
        engine.setUpFailed = true;
        return kLoudnessEngineSetUpRefused;
    }

    // The new algorithm starts with the windows of its mode: the
    // configuration goes to it in full, the stored one when there is one, so
    // that the engine measures with the windows it reports.
    const LoudnessEngineConfig config = engine.setUp ? engine.config : kDefaultLoudnessEngineConfig;
    if (!sendConfiguration(handle, config))
    {
        // Running on, the algorithm would measure with windows the engine
        // does not report; stopped, it refuses blocks until a set-up succeeds.
        stopIfStreaming(manager);
        engine.setUpFailed = true;
        return kLoudnessEngineSetUpRefused;
    }

    clearRunningState(engine);
    AllocateEngineBuffers(&engine, kLoudnessEngineSetUpFrames);
    // Inputs beyond a smaller channel count than before must not keep old samples.
    for (float* input : engine.inputBuffers)
        std::fill_n(input, engine.capacityFrames, 0.0f);
    engine.setUp = true;
    engine.inSetUp = false;
    return kLoudnessEngineOk;
}

int ConfigureLoudnessEngine(LoudnessEngineHandle* handle, const LoudnessEngineConfig* config)
{
    LoudnessEngine& engine = *handle->engine;
    if (!(engine.setUp || engine.inSetUp) || engine.setUpFailed)
        return kLoudnessEngineNotSetUp;
    if (!validConfig(*config))
        return kLoudnessEngineOutOfRange;

    // The window integrators count samples of their own rate.
    double windowRateHz = engine.sampleRateHz;
    if (windowRateHz >= kHalfRateAboveHz)
        windowRateHz /= 2.0;
    SRAlgorithmManager& manager = *engine.manager;
    if (config->longWindowSeconds != engine.config.longWindowSeconds || engine.inSetUp)
        manager.SetParameter(kLongWindow, kWindowLengthParm, newScalar(config->longWindowSeconds * windowRateHz));
    if (config->shortWindowSeconds != engine.config.shortWindowSeconds || engine.inSetUp)
        manager.SetParameter(kShortWindow, kWindowLengthParm, newScalar(config->shortWindowSeconds * windowRateHz));
    engine.config = *config;
    return kLoudnessEngineOk;
}

int GetLoudnessEngineConfig(LoudnessEngineHandle* handle, LoudnessEngineConfig* config)
{
    const LoudnessEngine& engine = *handle->engine;
    if (!engine.setUp)
        return kLoudnessEngineNotSetUp;
    *config = engine.config;
    return kLoudnessEngineOk;
}

int ProcessLoudnessEngine(LoudnessEngineHandle* handle, const float* const* channels, int frames)
{
    LoudnessEngine& engine = *handle->engine;
    if (!engine.setUp)
        return kLoudnessEngineNotSetUp;
    if (frames <= 0)
        return kLoudnessEngineOutOfRange;
    // After a refused set-up or restart the algorithm does not run, and the
    // manager would refuse the block on the audio thread.
    if (engine.manager == nullptr || !engine.manager->IsStreaming())
        return kLoudnessEngineNotSetUp;
    if (frames > engine.capacityFrames)
        AllocateEngineBuffers(&engine, frames);

    // The algorithm reads the engine's buffers while the fade-in lasts and
    // the caller's buffers after it; the inputs beyond the channel count are
    // the engine's silent ones.
    std::array<const float*, kEngineInputChannels> inputs;
    std::copy(engine.inputBuffers.begin(), engine.inputBuffers.end(), inputs.begin());
    if (engine.fadeInCount < kFadeInSamples)
    {
        fadeIn(engine, channels, frames);
    }
    else
    {
        for (int c = 0; c < engine.channelCount; ++c)
            inputs[static_cast<std::size_t>(c)] = channels[c];
    }
    // The radar reads output 1 alone; the algorithm leaves idle what only
    // the unread outputs need.
    std::array<float*, kEngineOutputChannels> outputs{};
    if (engine.allOutputsRead)
        outputs = engine.outputBuffers;
    else
        outputs[LoudnessOutputShortTerm] = engine.radarSource;
    engine.manager->ProcessFloat(inputs.data(), outputs.data(), frames);
    feedRadar(engine, frames);
    return kLoudnessEngineOk;
}

int ResetLoudnessEngine(LoudnessEngineHandle* handle)
{
    LoudnessEngine& engine = *handle->engine;
    if (!(engine.setUp || engine.inSetUp))
        return kLoudnessEngineNotSetUp;
    if (!engine.inSetUp)
    {
        stopIfStreaming(*engine.manager);
        engine.manager->StartStreaming();
    }
    clearRunningState(engine);
    return kLoudnessEngineOk;
}

int GetRadarHistory(LoudnessEngineHandle* handle, int index, RadarHistoryView* view)
{
    LoudnessEngine& engine = *handle->engine;
    if (!engine.setUp)
        return kLoudnessEngineNotSetUp;
    if (index < 0 || index >= kRadarHistoryCount)
        return kLoudnessEngineOutOfRange;
    RadarHistory& history = engine.radarHistories[static_cast<std::size_t>(index)];
    std::array<float, RadarHistory::kSlotCount>& values = engine.radarViews[static_cast<std::size_t>(index)];
    history.CopySnapshot(values.data());
    view->values = values.data();
    view->position = history.GetPosition();
    return kLoudnessEngineOk;
}

SRAlgorithmManager* NewAlgorithmManager()
{
    LoudnessAlgorithmCatalog catalog = MakeLoudnessAlgorithmCatalog();
    return new SRAlgorithmManager(std::move(catalog.factory), std::move(catalog.modes));
}

void DeleteAlgorithmManager(SRAlgorithmManager* manager)
{
    delete manager;
}

void AllocateEngineBuffers(LoudnessEngine* engine, int frames)
{
    assert(frames >= 1);
    if (frames == engine->capacityFrames)
        return;
    // The new buffers exist before the old ones go, so a failed allocation
    // leaves the engine as it was.
    std::vector<float> storage(static_cast<std::size_t>(frames) * (kEngineInputChannels + kEngineOutputChannels), 0.0f);
    engine->bufferStorage.swap(storage);
    engine->capacityFrames = frames;
    float* buffer = engine->bufferStorage.data();
    for (float*& input : engine->inputBuffers)
    {
        input = buffer;
        buffer += frames;
    }
    for (float*& output : engine->outputBuffers)
    {
        output = buffer;
        buffer += frames;
    }
    engine->radarSource = engine->outputBuffers[LoudnessOutputShortTerm];
    for (std::size_t i = 0; i < engine->radarHistories.size(); ++i)
        engine->radarHistories[i].Init(kRadarFullCircleMinutes[i] * RadarHistory::kSlotCount);
}

void FreeEngineBuffers(LoudnessEngine* engine)
{
    if (engine->capacityFrames == 0)
        return;
    std::vector<float>().swap(engine->bufferStorage);
    engine->inputBuffers.fill(nullptr);
    engine->outputBuffers.fill(nullptr);
    engine->radarSource = nullptr;
    engine->capacityFrames = 0;
}
