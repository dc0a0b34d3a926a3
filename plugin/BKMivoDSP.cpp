#include "BKMivoDSP.h"

#include "CorrectionSettings.h"
#include "DataArrayCopy.h"
#include "ParameterTable.h"
#include "ProductIdentity.h"
#include "ProductStatusValues.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace
{
// The rates the passes run at.
bool isPassRate(double sampleRateHz)
{
    return sampleRateHz == 44100.0 || sampleRateHz == 48000.0 || sampleRateHz == 96000.0;
}

// The engines' long and short windows: the EBU short-term (3 s) and momentary (400 ms) lengths.
constexpr float kLongWindowSeconds = 3.0f;
constexpr float kShortWindowSeconds = 0.4f;

// The radar scales by programme length: the smallest full circle (in minutes) that holds it.
int lengthClassOf(int frames, double sampleRateHz)
{
    const float minutes = static_cast<float>(frames) / static_cast<float>(sampleRateHz) / 60.0f;
    for (int scale = 0; scale < kRadarHistoryCount - 1; ++scale)
    {
        if (minutes < static_cast<float>(kRadarFullCircleMinutes[static_cast<std::size_t>(scale)]))
        {
            return scale;
        }
    }
    return kRadarHistoryCount - 1;
}

// The processor's channel mode for a channel count: mono, 5.1, else stereo.
std::int32_t channelModeOf(int channels)
{
    return channels == 1 || channels == 6 ? channels : 2;
}

// The host channel at each processor position (L R C LFE Ls Rs) for a 5.1 order.
constexpr std::array<int, 6> kFilmOrder = {0, 2, 1, 5, 3, 4};  // host L C R Ls Rs LFE
constexpr std::array<int, 6> kSmpteOrder = {0, 1, 2, 3, 4, 5}; // host L R C LFE Ls Rs
constexpr std::array<int, 6> kDtsOrder = {0, 1, 4, 5, 2, 3};   // host L R Ls Rs C LFE

// Single-precision value nearest to one third: the status of a pass that ended with a warning.
constexpr float kWarningStatus = 1.0f / 3.0f;

void copyFrames(const float* from, float* to, int frames) noexcept
{
    if (from != to)
    {
        std::memmove(to, from, static_cast<std::size_t>(frames) * sizeof(float));
    }
}
} // namespace

// Takes the engines and the processor away from the audio side for the life of the object. The
// caller holds controlMutex, so withdrawals never overlap; a nested one (Configure inside
// BeginAnalysis) finds them withdrawn already and leaves the hand-back to the outer one.
class BKMivoDSP::AudioWithdrawal
{
public:
    explicit AudioWithdrawal(BKMivoDSP& object) : owner(object), outermost(object.audioMayUse.exchange(false))
    {
        if (!outermost)
        {
            return;
        }
        // Process raises the sequence to odd before it reads audioMayUse and back to even when it
        // leaves. In the single total order of these operations, a block that read true entered
        // before the exchange above, so the sequence read now is that block's odd value or later.
        const std::uint32_t sequence = owner.blockSequence.load();
        if ((sequence & 1u) != 0u)
        {
            while (owner.blockSequence.load() == sequence)
            {
                std::this_thread::yield();
            }
        }
    }
    ~AudioWithdrawal()
    {
        if (outermost)
        {
            owner.audioMayUse.store(true);
        }
    }
    AudioWithdrawal(const AudioWithdrawal&) = delete;
    AudioWithdrawal& operator=(const AudioWithdrawal&) = delete;

private:
    BKMivoDSP& owner;
    bool outermost;
};

BKMivoDSP::BKMivoDSP(double sampleRateHz, int blockSizeFrames, LoudnessProcessorFactory factory)
    : CSRVDSPAlgInterface(sampleRateHz, blockSizeFrames), engineRateHz(static_cast<std::int32_t>(sampleRateHz)),
      processorFactory(std::move(factory))
{
    algName = kMivoEffectName;
    kindText = kMivoKindText;
    identifier = kMivoUniqueId;

    {
        ParameterTable table;
        buildParameterTable(table, 0);
        TakeOverParameterTable(table);
    }

    CreateLoudnessEngine(&processedEngine);
    SetupLoudnessEngine(&processedEngine, gatingMode, static_cast<float>(sampleRate), channelCount);
    CreateLoudnessEngine(&sourceEngine);
    SetupLoudnessEngine(&sourceEngine, gatingMode, static_cast<float>(sampleRate), channelCount);

    rateSupported = isPassRate(sampleRate);
    LoadPresetByIndex(0);
}

BKMivoDSP::~BKMivoDSP()
{
    DestroyLoudnessEngine(&processedEngine);
    DestroyLoudnessEngine(&sourceEngine);
    if (processor != nullptr)
    {
        processorFactory.destroy(processor);
    }
}

int BKMivoDSP::SetChannels(int inputChannels, int outputChannels)
{
    const int channels = std::min(inputChannels, outputChannels);
    if (channels != 1 && channels != 2 && channels != 6)
    {
        return 0;
    }
    std::lock_guard control(controlMutex);
    if (channels == channelCount.load())
    {
        return 0;
    }
    AudioWithdrawal withdrawal(*this);
    std::lock_guard engines(engineMutex);
    channelCount = channels;
    LoudnessEngineConfig saved{};
    if (processedEngine.engine != nullptr)
    {
        GetLoudnessEngineConfig(&processedEngine, &saved);
    }
    recreateEngines(channels);
    ConfigureLoudnessEngine(&processedEngine, &saved);
    ConfigureLoudnessEngine(&sourceEngine, &saved);
    return 0;
}

int BKMivoDSP::GetNumChannels()
{
    return channelCount.load();
}

void BKMivoDSP::Configure(bool rebuild)
{
    std::lock_guard control(controlMutex);
    AudioWithdrawal withdrawal(*this);

    const CorrectionSettings settings = convertCorrectionSettings(*this);
    channelOrder = settings.channelOrder;

    const LoudnessEngineConfig config{settings.targetLufs, 0, kLongWindowSeconds, kShortWindowSeconds,
                                      settings.truePeakThresholdDbtp};
    std::unique_lock engines(engineMutex);
    LoudnessEngineConfig current{};
    bool configChanged = processedEngine.engine == nullptr ||
                         GetLoudnessEngineConfig(&processedEngine, &current) != kLoudnessEngineOk ||
                         current.targetLoudness != config.targetLoudness ||
                         current.relativeToTarget != config.relativeToTarget ||
                         current.longWindowSeconds != config.longWindowSeconds ||
                         current.shortWindowSeconds != config.shortWindowSeconds ||
                         current.truePeakThreshold != config.truePeakThreshold;

    if (rebuild)
    {
        if (isPassRate(sampleRate))
        {
            rateSupported = true;
            // Engines set up for this rate already are kept: a rebuild costs their whole set-up,
            // and the analysis start that calls this resets them anyway.
            if (static_cast<std::int32_t>(sampleRate) != engineRateHz || !enginesSetUp())
            {
                recreateEngines(channelCount);
                configChanged = true;
            }
        }
        else
        {
            rateSupported = false;
        }
        ClearFormatChanged();
    }

    if (configChanged)
    {
        ConfigureLoudnessEngine(&processedEngine, &config);
        ConfigureLoudnessEngine(&sourceEngine, &config);
    }
    engines.unlock();

    if (processor != nullptr)
    {
        const LoudnessProcFormat format{static_cast<float>(sampleRate), channelModeOf(channelCount)};
        const LoudnessProcSettings words = makeLoudnessProcSettings(settings);
        processor->Configure(&format, &words);
        processorChannels = channelCount;
        processorChunkFrames = static_cast<int>(sampleRate);
    }
    ClearChanged();
}

void BKMivoDSP::Suspend()
{
}

std::string BKMivoDSP::GetGroupName()
{
    return std::string();
}

void BKMivoDSP::Process(float** inputs, float** outputs, float* inputValueArray, float* outputValueArray, int frames,
                        int* changedIndices, int* changedCount) noexcept
{
    if (frames <= 0)
    {
        return;
    }
    // Odd while inside the block; see AudioWithdrawal.
    blockSequence.fetch_add(1);
    const bool mayUse = audioMayUse.load();
    const int channels = channelCount.load();

    for (int c = 0; c < channels; ++c)
    {
        if (inputValueArray != nullptr)
        {
            inputValueArray[c] = 0.0f;
        }
        if (outputValueArray != nullptr)
        {
            outputValueArray[c] = 0.0f;
        }
    }

    if (intProperty == 0)
    {
        if (HasFormatChanged() && changedIndices != nullptr && changedCount != nullptr)
        {
            changedIndices[(*changedCount)++] = kStatusRateSupported;
        }

        // One order for both sides, so that a copy through lands on the channel it came from.
        const int order = channelOrder.load();
        const ChannelPointers in = arrangeChannels(inputs, channels, order);
        const ChannelPointers out = arrangeChannels(outputs, channels, order);
        const bool supported = rateSupported.load();
        bool outputsWritten = false;
        if (supported && mayUse && active.load())
        {
            const bool analysing = analysisRunning.load();
            const bool correcting = correctionRunning.load();
            if (analysing && !correcting && sourceEngine.engine != nullptr)
            {
                feedEngine(sourceEngine, in, frames);
            }
            if (processor != nullptr && (analysing || correcting) && channels == processorChannels)
            {
                outputsWritten = feedProcessor(in, out, channels, frames);
            }
        }
        if (!outputsWritten)
        {
            for (int c = 0; c < channels; ++c)
            {
                copyFrames(in[static_cast<std::size_t>(c)], out[static_cast<std::size_t>(c)], frames);
            }
        }
        // The processed engine measures what leaves the object.
        if (supported && mayUse && active.load() && correctionRunning.load() && processedEngine.engine != nullptr)
        {
            feedEngine(processedEngine, out, frames);
        }
        inputValues = inputValueArray;
        outputValues = outputValueArray;
    }
    blockSequence.fetch_add(1);
}

BKMivoDSP::ChannelPointers BKMivoDSP::arrangeChannels(float** hostChannels, int channels, int order) const noexcept
{
    ChannelPointers arranged{};
    if (channels == 6)
    {
        const std::array<int, 6>& map =
            order == kChannelOrderFilm ? kFilmOrder : order == kChannelOrderSmpte ? kSmpteOrder : kDtsOrder;
        for (std::size_t c = 0; c < map.size(); ++c)
        {
            arranged[c] = hostChannels[map[c]];
        }
        return arranged;
    }
    for (int c = 0; c < channels; ++c)
    {
        arranged[static_cast<std::size_t>(c)] = hostChannels[c];
    }
    return arranged;
}

void BKMivoDSP::feedEngine(LoudnessEngineHandle& engine, const ChannelPointers& channels, int frames) noexcept
{
    // Pieces that fit the room the engine was set up with, so that it never allocates here.
    std::array<const float*, kMaxChannels> piece{};
    for (int offset = 0; offset < frames; offset += kLoudnessEngineSetUpFrames)
    {
        for (std::size_t c = 0; c < piece.size(); ++c)
        {
            piece[c] = channels[c] != nullptr ? channels[c] + offset : nullptr;
        }
        ProcessLoudnessEngine(&engine, piece.data(), std::min(kLoudnessEngineSetUpFrames, frames - offset));
    }
}

bool BKMivoDSP::feedProcessor(const ChannelPointers& inputs, const ChannelPointers& outputs, int channels,
                              int frames) noexcept
{
    // The processor takes at most one second of frames per call.
    const int chunkLimit = std::max(1, processorChunkFrames);
    // The processor's own working area per call; it keeps nothing in it.
    alignas(16) std::array<unsigned char, 80> scratch{};
    ChannelPointers chunkInputs{};
    ChannelPointers chunkOutputs{};
    currentChannels = channels;
    chunkOffset = 0;
    while (chunkOffset < frames)
    {
        const int chunkFrames = std::min(chunkLimit, frames - chunkOffset);
        for (int c = 0; c < channels; ++c)
        {
            chunkInputs[static_cast<std::size_t>(c)] = inputs[static_cast<std::size_t>(c)] + chunkOffset;
            chunkOutputs[static_cast<std::size_t>(c)] = outputs[static_cast<std::size_t>(c)] + chunkOffset;
        }
        currentOutputs = chunkOutputs.data();
        currentChunkFrames = chunkFrames;
        callbackFrames = 0;
        processor->Process(chunkInputs.data(), chunkFrames, scratch.data());
        // A chunk the processor did not hand back (an error, or a pass that does not call back)
        // goes out unprocessed rather than as whatever the buffers held.
        if (callbackFrames < chunkFrames)
        {
            for (int c = 0; c < channels; ++c)
            {
                copyFrames(chunkInputs[static_cast<std::size_t>(c)] + callbackFrames,
                           chunkOutputs[static_cast<std::size_t>(c)] + callbackFrames, chunkFrames - callbackFrames);
            }
        }
        chunkOffset += chunkFrames;
    }
    currentOutputs = nullptr;
    return true;
}

std::int32_t BKMivoDSP::ProcessedAudioCallback(void* context, const float* const* processed, std::int32_t frames)
{
    auto* self = static_cast<BKMivoDSP*>(context);
    if (self == nullptr || self->currentOutputs == nullptr || processed == nullptr || frames <= 0)
    {
        return 0;
    }
    const int channels = std::min(self->GetNumChannels(), self->currentChannels);
    const int copied = std::min(static_cast<int>(frames), self->currentChunkFrames);
    for (int c = 0; c < channels; ++c)
    {
        std::memcpy(self->currentOutputs[c], processed[c], static_cast<std::size_t>(copied) * sizeof(float));
    }
    self->callbackFrames = std::max(self->callbackFrames, copied);
    return 0;
}

bool BKMivoDSP::IsSampleRateSupported()
{
    rateSupported = isPassRate(sampleRate);
    return rateSupported;
}

void BKMivoDSP::BeginAnalysis(int frames)
{
    std::lock_guard control(controlMutex);
    AudioWithdrawal withdrawal(*this);
    correctionRunning = false;
    analysisDone = false;
    correctionDone = false;
    {
        std::lock_guard engines(engineMutex);
        resetEngine(processedEngine);
        resetEngine(sourceEngine);
    }
    if (processor != nullptr)
    {
        processorFactory.destroy(std::exchange(processor, nullptr));
    }
    processor = processorFactory.create();
    Configure(true);
    if (processor != nullptr)
    {
        processor->Begin(1, &BKMivoDSP::ProcessedAudioCallback, this);
    }
    lengthClass = lengthClassOf(frames, sampleRate);
    analysisStatus = 1.0f;
    correctionStatus = 1.0f;
    analysisRunning = true;
    programmeSeconds = static_cast<float>(frames / sampleRate);
}

void BKMivoDSP::BeginCorrection()
{
    std::lock_guard control(controlMutex);
    if (processor == nullptr)
    {
        return;
    }
    AudioWithdrawal withdrawal(*this);
    processor->Begin(2, &BKMivoDSP::ProcessedAudioCallback, this);
    correctionRunning = true;
}

void BKMivoDSP::EndAnalysis()
{
    finishPass(1, analysisResults, analysisSummary, analysisRunning, analysisDone, analysisStatus);
}

void BKMivoDSP::EndCorrection()
{
    finishPass(2, correctionResults, correctionSummary, correctionRunning, correctionDone, correctionStatus);
}

void BKMivoDSP::finishPass(int mode, LoudnessResults& results, LoudnessSummary& summary,
                           std::atomic<bool>& running, std::atomic<bool>& done, std::atomic<float>& status)
{
    std::lock_guard control(controlMutex);
    if (processor == nullptr)
    {
        return;
    }
    AudioWithdrawal withdrawal(*this);
    running = false;
    // The processor plans the correction when it is asked for its results, which takes about a
    // second per hour of programme: the editor's radar reads go on meanwhile, as engineMutex is
    // taken only to store what it answered.
    LoudnessResults fetchedResults{};
    LoudnessSummary fetchedSummary{};
    processor->GetResults(mode, &fetchedResults);
    processor->GetSummary(&fetchedSummary);
    {
        std::lock_guard engines(engineMutex);
        results = fetchedResults;
        summary = fetchedSummary;
    }
    done = true;
    // Word 17 is a flag word: any bit set is a warning, also one that reads as a tiny float.
    status = fetchedSummary.warningBits != 0u ? kWarningStatus : 0.0f;
}

void BKMivoDSP::ResetResults(bool correctionOnly)
{
    std::lock_guard control(controlMutex);
    AudioWithdrawal withdrawal(*this);
    std::lock_guard engines(engineMutex);
    correctionRunning = false;
    correctionDone = false;
    correctionStatus = 1.0f;
    resetEngine(processedEngine);
    processedRadarPosition = -1;
    if (correctionOnly)
    {
        return;
    }
    resetEngine(sourceEngine);
    sourceRadarPosition = -1;
    analysisRunning = false;
    analysisDone = false;
    analysisStatus = 1.0f;
}

bool BKMivoDSP::HasAnalysisResult() const
{
    return analysisRunning.load() || analysisDone.load();
}

bool BKMivoDSP::HasCorrectionResult() const
{
    return correctionRunning.load() || correctionDone.load();
}

float BKMivoDSP::GetAnalysisStatus() const
{
    return analysisStatus.load();
}

float BKMivoDSP::GetCorrectionStatus() const
{
    return correctionStatus.load();
}

void BKMivoDSP::SetAnalysisStatus(float status)
{
    analysisStatus = status;
}

int BKMivoDSP::GetRadarPosition(int which) const
{
    const int position = which == 0 ? sourceRadarPosition.load() : which == 1 ? processedRadarPosition.load() : 0;
    return std::max(position, 0);
}

bool BKMivoDSP::SetActive(bool isActive)
{
    return active.exchange(isActive) != isActive;
}

const float* BKMivoDSP::GetDataArray(int kind, int& count)
{
    std::lock_guard lock(engineMutex);
    return readDataArray(kind, count);
}

int BKMivoDSP::CopyDataArray(int kind, std::vector<float>& buffer)
{
    std::lock_guard lock(engineMutex);
    int count = 0;
    const float* values = readDataArray(kind, count);
    return copyDataArrayInto(values, count, buffer);
}

const float* BKMivoDSP::readDataArray(int kind, int& count)
{
    count = 0;
    if (kind == kSourceRadar || kind == kProcessedRadar)
    {
        return readRadar(kind, count);
    }
    if (kind == kAnalysisSummary || kind == kCorrectionSummary)
    {
        // Word for word, the flag word 17 included, as the reader takes the summary.
        std::array<float, kSummaryWordCount>& copy = summaryCopies[static_cast<std::size_t>(kind - kAnalysisSummary)];
        std::memcpy(copy.data(), kind == kAnalysisSummary ? &analysisSummary : &correctionSummary, sizeof(LoudnessSummary));
        count = dataArrayCount(kind);
        return count > 0 ? copy.data() : nullptr;
    }
    return nullptr;
}

const float* BKMivoDSP::readRadar(int kind, int& count)
{
    LoudnessEngineHandle& engine = kind == kSourceRadar ? sourceEngine : processedEngine;
    std::atomic<std::int32_t>& storedPosition = kind == kSourceRadar ? sourceRadarPosition : processedRadarPosition;
    RadarHistoryView view{};
    if (engine.engine == nullptr || GetRadarHistory(&engine, lengthClass.load(), &view) != kLoudnessEngineOk)
    {
        return nullptr;
    }
    if (view.position == storedPosition.load())
    {
        // No slot completed since the last read: readers act only on a full count.
        count = 1;
        return &noNewSlotValue;
    }
    storedPosition = view.position;
    std::array<float, kRadarValueCount>& copy = radarCopies[static_cast<std::size_t>(kind)];
    std::copy_n(view.values, kRadarValueCount, copy.begin());
    count = dataArrayCount(kind);
    return copy.data();
}

int BKMivoDSP::GetDataArrayCount(int kind)
{
    std::lock_guard lock(engineMutex);
    return dataArrayCount(kind);
}

int BKMivoDSP::dataArrayCount(int kind) const
{
    if (processedEngine.engine == nullptr || sourceEngine.engine == nullptr)
    {
        return 0;
    }
    if (kind == kSourceRadar || kind == kProcessedRadar)
    {
        return kRadarValueCount;
    }
    if (kind == kAnalysisSummary || kind == kCorrectionSummary)
    {
        return kSummaryWordCount;
    }
    return 0;
}

float BKMivoDSP::GetProgrammeSeconds() const
{
    return programmeSeconds.load();
}

int BKMivoDSP::GetLengthClass() const
{
    return lengthClass.load();
}

BKLoudnessProc* BKMivoDSP::GetProcessor() const
{
    return processor;
}

bool BKMivoDSP::GetEngineConfig(int which, LoudnessEngineConfig& config)
{
    std::lock_guard lock(engineMutex);
    LoudnessEngineHandle& engine = which == 0 ? sourceEngine : processedEngine;
    return engine.engine != nullptr && GetLoudnessEngineConfig(&engine, &config) == kLoudnessEngineOk;
}

void BKMivoDSP::recreateEngines(int channels)
{
    engineRateHz = static_cast<std::int32_t>(sampleRate);
    for (LoudnessEngineHandle* engine : {&processedEngine, &sourceEngine})
    {
        DestroyLoudnessEngine(engine);
        CreateLoudnessEngine(engine);
        SetupLoudnessEngine(engine, gatingMode, static_cast<float>(sampleRate), channels);
    }
}

bool BKMivoDSP::enginesSetUp()
{
    LoudnessEngineConfig config{};
    return processedEngine.engine != nullptr && sourceEngine.engine != nullptr &&
           GetLoudnessEngineConfig(&processedEngine, &config) == kLoudnessEngineOk &&
           GetLoudnessEngineConfig(&sourceEngine, &config) == kLoudnessEngineOk;
}

void BKMivoDSP::resetEngine(LoudnessEngineHandle& engine)
{
    if (engine.engine != nullptr)
    {
        ResetLoudnessEngine(&engine);
    }
}
