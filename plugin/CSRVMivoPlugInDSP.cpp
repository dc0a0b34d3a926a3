/*
 * Connects the plug-in framework base to one correction DSP object. The constructor installs that
 * object as DSP object 0 with preset 0 and a parameter info, and parameter, preset, chunk and
 * processing calls are forwarded to it. Parameter indices past the product parameters read out
 * status values, which NotifyStatus pushes to the editor whenever a pass, a preset or the channel
 * count changes them. Analysis and correction passes run as Start then Finish, and a parameter
 * change during a pass only requests that the correction result be dropped when the pass finishes.
 * The preset number and modified flag live in a small DSP chunk that state restore validates, and
 * usage statistics are gathered from editor messages and parameter values and sent through a usage
 * client.
 */
#include "CSRVMivoPlugInDSP.h"

#include "EditorMessageKeys.h"

#include "ClientId.h"
#include "CorrectionSettings.h"
#include "ProductIdentity.h"
#include "ProductParameters.h"
#include "StatisticsSettings.h"
#include "TickCount.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <locale>
#include <sstream>

// Counts live instances. The constructor raises it only at its end, so a constructor that throws
// earlier never raises it, and the destructor lowers it.
std::atomic<int> CSRVMivoPlugInDSP::instanceCount{0};

namespace
{
// Texts to the editor: the prefix routes them to its text handler.
constexpr char kEditorTextPrefix[] = "DSP2GUIString";
// Sent through SendEditorText when an analysis pass or a correction pass finishes, and once per
// loaded preset when it is first modified.
constexpr char kAnalysisDoneText[] = "GAD";
constexpr char kCorrectionDoneText[] = "GPD";
constexpr char kPresetModifiedText[] = "DPN";

// The editor's statistics messages.
constexpr std::string_view kParameterChangeKey = editormessage::kParameterChange;
// HandleEditorMessage and QueueStatisticsHit search editor texts for these keys; a preset-load
// text carries the preset's label after its key.
constexpr std::string_view kGeneralMessageKey = editormessage::kGeneralMessage;
constexpr std::string_view kAboutViewKey = editormessage::kAboutShown;
constexpr std::string_view kPresetLoadKey = editormessage::kPresetLoad;
constexpr char kAboutScreenName[] = "AboutSplash";
constexpr char kPresetCategory[] = "Presets Handling";
constexpr char kPresetLoadedAction[] = "Preset Loaded";

// What the usage client reports about this plug-in.
constexpr char kApplicationVersion[] = "1.4.0.20";
// Passed to the usage client as its extra dimension; the host name below is used only when
// kAaxBuild is set.
constexpr char kSurroundConfiguration[] = "Film";
constexpr char kAaxHostName[] = "ProTools";

// The correction DSP object's format until the host sets its own.
constexpr double kInitialSampleRateHz = 48000.0;
constexpr int kInitialBlockSizeFrames = 256;

// The correction's latency in frames at the rates the passes run at.
struct RateLatency
{
    double sampleRateHz;
    int latencyFrames;
};
// GetLatency needs an exact rate match. Example: 48000 gives 31 frames, while a rate not listed,
// such as 88200, gives 0.
constexpr RateLatency kLatencies[] = {{44100.0, 29}, {48000.0, 31}, {96000.0, 61}};

std::unique_ptr<GAPlugInStuff4BK> makeUsageClient()
{
    // The id that is read back is used; a random one is made only when the read yields none.
    std::string clientId = readClientId();
    if (clientId.empty())
    {
        clientId = makeRandomClientId();
    }
    // The VST 2.4 library names itself as the application it runs in (MivoHost is its only host);
    // the AAX library runs in the one AAX host there is.
    const std::string appName =
        CSRVMivoPlugInDSP::kAaxBuild ? std::string(kMivoEffectName) : std::string(kMivoEffectName) + " Application";
    const std::string hostName = CSRVMivoPlugInDSP::kAaxBuild ? std::string(kAaxHostName) : appName;
    const StatisticsBuild build = CSRVMivoPlugInDSP::kAaxBuild ? StatisticsBuild::AaxPlugIn : StatisticsBuild::Vst2PlugIn;
    return std::make_unique<GAPlugInStuff4BK>(build, trackingId(), clientId, appName, kApplicationVersion, hostName,
                                              std::string());
}
} // namespace

CSRVMivoPlugInDSP::CSRVMivoPlugInDSP(LoudnessProcessorFactory factory) : CSRVPlugInDSP(false, false)
{
    effectName = kMivoEffectName;

    auto object = std::make_unique<BKMivoDSP>(kInitialSampleRateHz, kInitialBlockSizeFrames, std::move(factory));
    // The raw pointer is taken before ownership of the object passes to the base with
    // AddDSPObject.
    correction = object.get();
    AddDSPObject(0, std::move(object));
    SelectDSPObject(0);
    // Loads the preset at index 0 into the newly selected object, so it starts from that preset's
    // values.
    currentDSP->LoadPresetByIndex(0);
    SetParameterIndexing(0, 0);

    // The info is owned here through ownParamInfo, and paramInfo is set before SetUpDSPObjects
    // runs.
    ownParamInfo = std::make_unique<CSRVMivoParamInfo>();
    paramInfo = ownParamInfo.get();
    SetUpDSPObjects();

    // One usage entry per product parameter, in id order from kValueIndexBase. A missing
    // descriptor gets an unnamed entry, so positions stay aligned with ids, which
    // CountParameterChange and RefreshUsageValues index by.
    usageParams.reserve(kProductParameterCount);
    for (int position = 0; position < kProductParameterCount; ++position)
    {
        const ParamDescriptor* descriptor = ownParamInfo->GetDescriptor(kValueIndexBase + position);
        usageParams.push_back({descriptor != nullptr ? descriptor->name : std::string(), 0.0f, 0});
    }

    // The usage client is made after the DSP object and the parameter info exist, and its timer
    // starts at once.
    usageClient = makeUsageClient();
    usageClient->setExtraDimension(kSurroundConfiguration);
    usageClient->startTimer();
    ++instanceCount;
}

CSRVMivoPlugInDSP::~CSRVMivoPlugInDSP()
{
    // Closedown is sent only when enabled, and the values are refreshed first so the report holds
    // the final settings.
    if (usageClient != nullptr && closedownEnabled)
    {
        // Statistics are best effort: a failure here must not escape into the host.
        try
        {
            RefreshUsageValues();
            usageClient->sendClosedown(usageParams);
        }
        catch (const std::exception&)
        {
        }
    }
    usageClient.reset();
    // paramInfo is cleared before ownParamInfo frees the object. The base destructor runs after
    // this one, so it never sees a pointer to freed info.
    paramInfo = nullptr;
    ownParamInfo.reset();
    --instanceCount;
}

float CSRVMivoPlugInDSP::GetParameter(int index)
{
    // Positions below kProductParameterCount are real parameters. Any other position, index minus
    // kValueIndexBase, is matched against the status values, and a position that matches none
    // reads 0.
    const int position = index - kValueIndexBase;
    if (position >= 0 && position < kProductParameterCount)
    {
        return CSRVPlugInDSP::GetParameter(index);
    }
    // Flags are reported as 1 or 0.
    const auto flag = [](bool value) { return value ? 1.0f : 0.0f; };
    switch (position)
    {
    case StatusSourceRadarPosition:
        return static_cast<float>(correction->GetRadarPosition(0));
    case StatusProcessedRadarPosition:
        return static_cast<float>(correction->GetRadarPosition(1));
    case StatusInputChannels:
        return static_cast<float>(GetNumInputs());
    case StatusRateSupported:
        return flag(correction->IsSampleRateSupported());
    case StatusAnalysisAvailable:
        return flag(correction->HasAnalysisResult());
    case StatusCorrectionAvailable:
        return flag(correction->HasCorrectionResult());
    case StatusAnalysis:
        return correction->GetAnalysisStatus();
    case StatusCorrection:
        return correction->GetCorrectionStatus();
    case StatusProgrammeSeconds:
        return correction->GetProgrammeSeconds();
    case StatusLengthClass:
        return static_cast<float>(correction->GetLengthClass());
    case StatusPassFinished:
        return flag(passFinished.load());
    case StatusPresetNumber:
        return static_cast<float>(dspChunk.chunkPresetNumber);
    case StatusPresetModified:
        return flag(dspChunk.chunkPresetModified != 0);
    default:
        return 0.0f;
    }
}

void CSRVMivoPlugInDSP::LoadPreset(int number)
{
    int local = 0;
    // The number is resolved to an owning object and a local preset index. An unknown number or a
    // missing preset leaves everything untouched.
    CSRVDSPAlgInterface* owner = FindPresetOwnerByOffset(number, local);
    if (owner == nullptr || owner->GetPreset(local) == nullptr)
    {
        return;
    }
    // loadingPreset stays set across the load, so MarkPresetModified ignores the parameter echoes
    // below. The correction result is dropped because the values change.
    loadingPreset = true;
    DropCorrectionResult();

    // A preset describes a delivery, not the wiring of the session: the channel order stays.
    const int orderId = parameterId(ParamSurroundChannelOrder);
    const ParamDescriptor* order = owner->GetDescriptor(orderId);
    // The channel order is saved as a normalised value before the load and written back after it,
    // so a preset cannot change the wiring.
    const double savedOrder = order != nullptr ? order->normalisedValue : 0.0;
    owner->LoadPresetByIndex(local);
    if (order != nullptr)
    {
        owner->SetParameter(orderId, savedOrder);
    }
    // Each descriptor's resulting normalised value is handed to SetParameterValue, in ascending id
    // order.
    for (const auto& [id, descriptor] : owner->GetParameters())
    {
        SetParameterValue(id, static_cast<float>(descriptor.normalisedValue));
    }

    loadingPreset = false;
    // After a load the preset counts as unmodified again, and the next real change announces it
    // once.
    modifiedNotified = false;
    // The number is kept in one byte of the DSP chunk.
    dspChunk.chunkPresetNumber = static_cast<std::uint8_t>(number);
    dspChunk.chunkPresetModified = 0;
    // -1 makes GetSelectedPresetNumber answer the base's own selection.
    selectionAtRestore = -1;
    NotifyStatus(StatusPresetNumber, 0.0f);
    NotifyStatus(StatusPresetModified, 0.0f);
    // The load time starts the quiet period that PresetEchoQuietOver measures when kAaxBuild is
    // set.
    lastPresetLoadTick = win32::tickCountMs();
}

void CSRVMivoPlugInDSP::SetParameter(int index, float normalised, int* changedIndices, int* changedCount)
{
    // The pass-finished status never reaches the base, and it reports no changed indices.
    if (index == statusIndex(StatusPassFinished))
    {
        // The AAX effect hands the value back after its own reads; any value there means "finished".
        passFinished = kAaxBuild || normalised == 1.0f;
        if (changedCount != nullptr)
        {
            *changedCount = 0;
        }
        return;
    }
    // The current value is read through GetParameter, so a status index is compared with its
    // status value. An exact float comparison decides whether anything changes.
    const bool changesValue = GetParameter(index) != normalised;
    if (changesValue)
    {
        // Any real change invalidates the correction result; during a running pass the drop is
        // deferred.
        DropCorrectionResult();
    }
    if (changesValue && IsProductParameter(index))
    {
        MarkPresetModified(index);
    }
    CSRVPlugInDSP::SetParameter(index, normalised, changedIndices, changedCount);
}

bool CSRVMivoPlugInDSP::IsProductParameter(int index)
{
    const int position = index - kValueIndexBase;
    return position >= 0 && position < kProductParameterCount;
}

void CSRVMivoPlugInDSP::MarkPresetModified(int index)
{
    // Only a user's or host's change of a parameter to another value modifies the loaded preset.
    // Status values (which the AAX effect hands back, also from the real-time thread), values set
    // to what they are, the channel order (presets leave it alone) and a state document's own
    // values (its DSP chunk already said whether its preset was modified) never do.
    if (editorSink == nullptr || loadingPreset || readingStateParameters || index == parameterId(ParamSurroundChannelOrder) ||
        (kAaxBuild && !PresetEchoQuietOver()) || modifiedNotified.exchange(true))
    {
        return;
    }
    // Reached once per loaded preset. The exchange at the end of the condition sets
    // modifiedNotified only when every earlier check passed, and it stays set until LoadPreset or
    // SetDSPChunk resets it.
    SendEditorText(kPresetModifiedText);
    dspChunk.chunkPresetModified = 1;
}

// The comparison is strict, so at exactly kPresetEchoQuietMs the quiet period still holds.
bool CSRVMivoPlugInDSP::PresetEchoQuietOver() const
{
    // Unsigned difference: right across one wrap of the counter.
    return win32::tickCountMs() - lastPresetLoadTick > kPresetEchoQuietMs;
}

int CSRVMivoPlugInDSP::SetChannels(int inputChannels, int outputChannels)
{
    // Whatever the base answers, the editor is told the requested input count.
    const int result = CSRVPlugInDSP::SetChannels(inputChannels, outputChannels);
    NotifyStatus(StatusInputChannels, static_cast<float>(inputChannels));
    return result;
}

void CSRVMivoPlugInDSP::Process(float** inputs, float** outputs, int frames, int* changedIndices,
                                int* changedCount) noexcept
{
    // Without a selected object, neither the outputs nor the counts are written.
    if (currentDSP == nullptr)
    {
        return;
    }
    if (changedCount != nullptr)
    {
        *changedCount = 0;
    }
    // The correction object keeps its channel count when the host asks for one it cannot process
    // (it takes 1, 2 and 6); it must never reach past the channels and value slots the host gave.
    const int channels = correction->GetNumChannels();
    // Example: the correction keeps 6 channels while the host offers 2 in and 2 out. The check
    // then fails, and the 2 channels are copied straight through, unprocessed.
    const int inputCount = numInputs.load();
    const int outputCount = numOutputs.load();
    if (channels > inputCount || channels > outputCount)
    {
        if (frames > 0 && inputs != nullptr && outputs != nullptr)
        {
            // Only channels that exist on both sides are copied.
            for (int channel = 0; channel < std::min(inputCount, outputCount); ++channel)
            {
                std::copy_n(inputs[channel], frames, outputs[channel]);
            }
        }
        return;
    }
    correction->Process(inputs, outputs, inputValues.data(), outputValues.data(), frames, changedIndices, changedCount);
}

const float* CSRVMivoPlugInDSP::GetDataArray(int kind, int& count)
{
    return correction->GetDataArray(kind, count);
}

int CSRVMivoPlugInDSP::CopyDataArray(int kind, std::vector<float>& buffer)
{
    return correction->CopyDataArray(kind, buffer);
}

int CSRVMivoPlugInDSP::GetNumValues()
{
    return kValueCount;
}

int CSRVMivoPlugInDSP::GetNumValueSlots()
{
    return kValueCount;
}

std::string CSRVMivoPlugInDSP::HandleEditorMessage(const std::string& text)
{
    // The parameter-change key is checked first, and its number starts right after the key. Texts
    // with neither key go to the base.
    if (const std::size_t at = text.find(kParameterChangeKey); at != std::string::npos)
    {
        CountParameterChange(text, at + kParameterChangeKey.size());
        return {};
    }
    if (text.find(kGeneralMessageKey) != std::string::npos)
    {
        QueueStatisticsHit(text);
        return {};
    }
    return CSRVPlugInDSP::HandleEditorMessage(text);
}

void CSRVMivoPlugInDSP::CountParameterChange(const std::string& text, std::size_t numberAt)
{
    std::istringstream stream(text.substr(numberAt));
    // The classic locale keeps the parse independent of the user's locale. A text with no number
    // at that place is ignored.
    stream.imbue(std::locale::classic());
    int number = 0;
    if (!(stream >> number))
    {
        return;
    }
    // Compared before the base is taken off: the editor's text may hold any int, INT_MIN too.
    if (number >= kValueIndexBase && number - kValueIndexBase < static_cast<int>(usageParams.size()))
    {
        // Example: number kValueIndexBase + 3 counts one change in usageParams[3].
        ++usageParams[static_cast<std::size_t>(number - kValueIndexBase)].changeCount;
    }
}

void CSRVMivoPlugInDSP::QueueStatisticsHit(const std::string& text)
{
    UsageEventRecord hit;
    hit.flags = kHitAllFields;
    // The about-view key wins over the preset-load key when a text holds both. The preset label is
    // all text after its key.
    if (text.find(kAboutViewKey) != std::string::npos)
    {
        hit.screenName = kAboutScreenName;
    }
    else if (const std::size_t at = text.find(kPresetLoadKey); at != std::string::npos)
    {
        hit.eventCategory = kPresetCategory;
        hit.eventAction = kPresetLoadedAction;
        hit.eventLabel = text.substr(at + kPresetLoadKey.size());
    }
    else
    {
        return;
    }
    EnqueueUsageHit(hit);
}

void CSRVMivoPlugInDSP::EnqueueUsageHit(const UsageEventRecord& hit)
{
    // Without a usage client the hit is dropped.
    if (usageClient != nullptr)
    {
        usageClient->enqueue(hit);
    }
}

const unsigned char* CSRVMivoPlugInDSP::GetDSPChunk(int& size)
{
    // The chunk is the struct's own bytes, its size fixed by sizeof.
    size = static_cast<int>(sizeof(DSPChunk));
    return reinterpret_cast<const unsigned char*>(&dspChunk);
}

bool CSRVMivoPlugInDSP::TakesDSPChunk(const unsigned char* bytes, int size)
{
    // Only a chunk of exactly the struct's size is taken; its first byte is read as the preset
    // number.
    if (bytes == nullptr || size != static_cast<int>(sizeof(DSPChunk)))
    {
        return false;
    }
    // As LoadPreset: a number that names no preset is refused (status 21 and the settings texts
    // would show a preset that does not exist).
    int local = 0;
    CSRVDSPAlgInterface* owner = FindPresetOwnerByOffset(bytes[0], local);
    return owner != nullptr && owner->GetPreset(local) != nullptr;
}

void CSRVMivoPlugInDSP::SetDSPChunk(const unsigned char* bytes, int size)
{
    if (!TakesDSPChunk(bytes, size))
    {
        return;
    }
    // Byte 0 is the preset number and byte 1 the modified flag.
    dspChunk.chunkPresetNumber = bytes[0];
    dspChunk.chunkPresetModified = bytes[1];
    // The base's selection at restore time is kept, so GetSelectedPresetNumber can tell whether
    // another preset has been selected since.
    selectionAtRestore = CSRVPlugInDSP::GetSelectedPresetNumber();
    NotifyStatus(StatusPresetNumber, 0.0f);
    NotifyStatus(StatusPresetModified, 0.0f);
    // A restored modified preset was announced in its own session already.
    modifiedNotified = dspChunk.chunkPresetModified != 0;
}

void CSRVMivoPlugInDSP::RestoreState(const std::function<void()>& setValues, const unsigned char* dspBytes,
                                     int dspSize)
{
    // When the chunk is refused, the values are set without the guard, so their changes count as
    // ordinary ones.
    if (!TakesDSPChunk(dspBytes, dspSize))
    {
        setValues();
        return;
    }
    {
        // The guard lives only while setValues runs. The chunk is applied after it ends, so the
        // chunk's own modified flag is the one that stays.
        const StateValuesReading reading(*this);
        setValues();
    }
    SetDSPChunk(dspBytes, dspSize);
}

int CSRVMivoPlugInDSP::GetSelectedPresetNumber()
{
    // Example: restored with base selection 3 and chunk number 5, this answers 5; once the base
    // reports 4, it answers 4.
    const int selected = CSRVPlugInDSP::GetSelectedPresetNumber();
    const int atRestore = selectionAtRestore.load();
    return atRestore >= 0 && atRestore == selected ? dspChunk.chunkPresetNumber : selected;
}

bool CSRVMivoPlugInDSP::SetTransportPlaying(bool playing)
{
    // The transport state goes to the correction object, and the answer is true in every case.
    correction->SetActive(playing);
    return true;
}

void CSRVMivoPlugInDSP::StartAnalysisPass(int frames)
{
    // At a rate the correction cannot process, starting a pass does nothing.
    if (!correction->IsSampleRateSupported())
    {
        return;
    }
    // The new analysis drops every result, so nothing is left for a drop to do.
    dropAfterPass = false;
    // passRunning is set before the pass begins, so parameter changes from now on defer their
    // drop.
    passRunning = true;
    correction->BeginAnalysis(frames);
    // When kAaxBuild is set, the finished status is left as the effect handed it back through
    // SetParameter.
    if (!kAaxBuild)
    {
        passFinished = false;
    }
    // The editor sees the analysis as available and every other pass status as reset.
    NotifyStatus(StatusAnalysisAvailable, 1.0f);
    for (ProductStatus status : {StatusCorrectionAvailable, StatusAnalysis, StatusCorrection, StatusProgrammeSeconds,
                                 StatusLengthClass, StatusInputChannels, StatusPassFinished})
    {
        NotifyStatus(status, 0.0f);
    }
}

void CSRVMivoPlugInDSP::StartCorrectionPass()
{
    if (!correction->IsSampleRateSupported())
    {
        return;
    }
    if (!kAaxBuild)
    {
        passFinished = false;
    }
    passRunning = true;
    correction->BeginCorrection();
    NotifyStatus(StatusCorrectionAvailable, 1.0f);
    NotifyStatus(StatusPassFinished, 0.0f);
}

void CSRVMivoPlugInDSP::FinishAnalysisPass()
{
    // Both finish operations share FinishPass and differ only in the end method, the editor text
    // and the status.
    FinishPass(&BKMivoDSP::EndAnalysis, kAnalysisDoneText, StatusAnalysis);
}

void CSRVMivoPlugInDSP::FinishCorrectionPass()
{
    FinishPass(&BKMivoDSP::EndCorrection, kCorrectionDoneText, StatusCorrection);
}

void CSRVMivoPlugInDSP::FinishPass(void (BKMivoDSP::*endPass)(), const char* doneText, ProductStatus passStatus)
{
    if (!correction->IsSampleRateSupported())
    {
        return;
    }
    (correction->*endPass)();
    // The deferred drop runs after the pass has ended, so a change made during the pass discards
    // the result that pass just produced.
    ApplyDeferredDrop();
    if (!kAaxBuild)
    {
        passFinished = true;
    }
    // The editor gets the done text before the pass status and the finished flag are pushed.
    SendEditorText(doneText);
    NotifyStatus(passStatus, 0.0f);
    NotifyStatus(StatusPassFinished, 1.0f);
}

void CSRVMivoPlugInDSP::ResetResults()
{
    // Pass state is cleared together with the results, so no deferred drop is left for a later
    // finish.
    passRunning = false;
    dropAfterPass = false;
    correction->ResetResults(false);
    for (ProductStatus status : {StatusAnalysisAvailable, StatusCorrectionAvailable, StatusAnalysis, StatusCorrection})
    {
        NotifyStatus(status, 0.0f);
    }
}

void CSRVMivoPlugInDSP::SetAnalysisStatus(float status)
{
    correction->SetAnalysisStatus(status);
    NotifyStatus(StatusAnalysis, 0.0f);
}

int CSRVMivoPlugInDSP::GetLatency()
{
    const double rate = correction->GetSampleRate();
    for (const RateLatency& entry : kLatencies)
    {
        if (rate == entry.sampleRateHz)
        {
            return entry.latencyFrames;
        }
    }
    return 0;
}

void CSRVMivoPlugInDSP::DropCorrectionResult()
{
    // With no running pass the drop happens at once; during a pass it is only requested.
    if (passRunning.load())
    {
        dropAfterPass = true;
        // The pass may have finished since it was looked at; then its finish operation may have
        // looked at dropAfterPass before it was set. Exactly one side takes the request.
        if (passRunning.load() || !dropAfterPass.exchange(false))
        {
            return;
        }
    }
    DropCorrectionResultNow();
}

void CSRVMivoPlugInDSP::ApplyDeferredDrop()
{
    // passRunning is cleared before the request is taken, and DropCorrectionResult rechecks it
    // after posting its request. Between the two exchanges, exactly one side performs the drop.
    passRunning = false;
    if (dropAfterPass.exchange(false))
    {
        DropCorrectionResultNow();
    }
}

void CSRVMivoPlugInDSP::DropCorrectionResultNow()
{
    correction->ResetResults(true);
    NotifyStatus(StatusCorrectionAvailable, 0.0f);
    NotifyStatus(StatusCorrection, 0.0f);
}

void CSRVMivoPlugInDSP::RefreshUsageValues()
{
    if (currentDSP == nullptr)
    {
        return;
    }
    // The plain values the correction works with, so the report shows what was applied.
    const CorrectionSettings settings = convertCorrectionSettings(*currentDSP);
    // The first five usage positions take the plain correction settings in this order. Later
    // positions are converted from the descriptor's normalised value through paramInfo; example:
    // position 6 gives NormalisedToPlain(kValueIndexBase + 6, value).
    const float corrected[] = {settings.targetLufs, settings.maxBoostDb, settings.maxReductionDb,
                               settings.shortTermMaxLufs, settings.truePeakThresholdDbtp};
    for (int position = 0; position < static_cast<int>(usageParams.size()); ++position)
    {
        const int id = kValueIndexBase + position;
        const ParamDescriptor* descriptor = currentDSP->GetDescriptor(id);
        // A missing descriptor keeps that entry's previous value.
        if (descriptor == nullptr)
        {
            continue;
        }
        usageParams[static_cast<std::size_t>(position)].value =
            position < static_cast<int>(std::size(corrected))
                ? corrected[position]
                : paramInfo->NormalisedToPlain(id, static_cast<float>(descriptor->normalisedValue));
    }
    // Only factory presets are named: a user preset's name is the user's own.
    const std::vector<std::string>& names = GetFactoryPresetNames();
    // A number beyond the factory names reports no name, only the modified flag.
    const std::size_t number = dspChunk.chunkPresetNumber;
    if (usageClient != nullptr)
    {
        usageClient->setPresetInfo(number < names.size() ? names[number] : std::string(),
                                   dspChunk.chunkPresetModified != 0);
    }
}

std::string CSRVMivoPlugInDSP::GetSettingsText()
{
    return BuildSettingsText(false);
}

std::string CSRVMivoPlugInDSP::GetSettingsTextFull()
{
    return BuildSettingsText(true);
}

std::string CSRVMivoPlugInDSP::BuildSettingsText(bool withChanges)
{
    if (usageClient == nullptr)
    {
        return {};
    }
    // The values are refreshed just before the summary, so it reflects the current settings.
    RefreshUsageValues();
    return usageClient->buildSettingsSummary(usageParams, true, withChanges);
}

void CSRVMivoPlugInDSP::NotifyStatus(ProductStatus status, float value)
{
    // Without an editor sink the status change is dropped; otherwise the editor gets the status
    // index with the given value.
    if (editorSink != nullptr)
    {
        editorSink->ParameterChanged(statusIndex(status), value);
    }
}

void CSRVMivoPlugInDSP::SendEditorText(const char* key)
{
    // Nothing is sent without an editor sink.
    if (editorSink != nullptr)
    {
        editorSink->SendText(std::string(kEditorTextPrefix) + key);
    }
}
