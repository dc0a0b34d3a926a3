/*
 * Binds a CSRVPlugInDSP object to the VST 2.4 SDK's AudioEffectX. SDK calls are forwarded to the
 * attached DSP object; while none is attached they answer a neutral value or do nothing. Parameter
 * changes from the host, and changes that Process reports, come back as index lists in
 * preallocated vectors. The binding copies the new normalised values into the current program's
 * stored values and tells its own editor which indices changed. Names, labels and properties come
 * from the descriptor of the algorithm object that owns an index.
 */
#include "CSRVAudioPlugInVST2.h"

#include "CSRVPlugInDSP.h"
#include "HostValue.h"
#include "ParamDescriptor.h"
#include "VstLimits.h"
#include "VstParameterProperties.h"
#include "VstText.h"
#include "VstTimeInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The framework's own identity texts; a product answers its own.
constexpr char kFrameworkVendor[] = "Company Name";
constexpr char kFrameworkProduct[] = "Product Name";
// Label and name of an index without descriptor.
constexpr char kNoDescriptorText[] = "n/a";
// The DSP object's text that asks the binding to send every parameter's value to the host.
constexpr char kUpdateParameterValues[] = "UpdateParameterValues";

// x truncated towards zero and held inside 32 bits (a NaN gives 0).
VstInt32 truncateToInt32(double x) noexcept
{
    // For example, 3.9 gives 3, -3.9 gives -3, and 1e12 gives the largest VstInt32; clamping
    // before the cast keeps the conversion defined.
    if (std::isnan(x))
    {
        return 0;
    }
    return static_cast<VstInt32>(std::clamp(std::trunc(x), double(std::numeric_limits<VstInt32>::min()),
                                            double(std::numeric_limits<VstInt32>::max())));
}

bool isOnLabel(const std::string& label)
{
    return label == "On" || label == "on";
}

bool isOffLabel(const std::string& label)
{
    return label == "Off" || label == "off";
}
} // namespace

CSRVAudioPlugInVST2::CSRVAudioPlugInVST2(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                                         VstInt32 numInputs, VstInt32 numOutputs)
    : AudioEffectX(audioMaster, numPrograms, numParams)
{
    setNumInputs(numInputs);
    setNumOutputs(numOutputs);
    // Both change lists start with one entry per host parameter; AttachDSPObject resizes them when
    // the DSP object reports other counts.
    MakeValueLists(numParams, numParams);
    programsAreChunks(false);
    // Both sides start as stereo; these are the arrangements getSpeakerArrangement hands out.
    setSpeakerArrangementType(arrangements[0], kSpeakerArrStereo);
    setSpeakerArrangementType(arrangements[1], kSpeakerArrStereo);
}

CSRVAudioPlugInVST2::~CSRVAudioPlugInVST2()
{
    // The SDK part must not reach the editor while it goes.
    setEditor(nullptr);
    ownEditor.reset();
}

void CSRVAudioPlugInVST2::AttachDSPObject(CSRVPlugInDSP* object)
{
    dspObject = object;
    // The DSP object writes changed indices into these lists' storage, so the lists are remade
    // whenever its value or slot count differs from numParams.
    if (dspObject != nullptr && (dspObject->GetNumValues() != numParams || dspObject->GetNumValueSlots() != numParams))
    {
        MakeValueLists(dspObject->GetNumValues(), dspObject->GetNumValueSlots());
    }
}

void CSRVAudioPlugInVST2::SetOwnEditor(std::unique_ptr<CSRVVST2EditorInterface> editor)
{
    // The SDK drops its pointer before the move assignment destroys the old editor, and gets the
    // new one only afterwards.
    setEditor(nullptr);
    ownEditor = std::move(editor);
    setEditor(ownEditor.get());
}

void CSRVAudioPlugInVST2::MakeValueLists(int valueCount, int valueSlotCount)
{
    // A negative count gives an empty list; the counts restart at zero, so no stale entries are
    // read.
    paramChangedList.assign(static_cast<std::size_t>(std::max(valueCount, 0)), 0);
    paramChangedCount = 0;
    processChangedList.assign(static_cast<std::size_t>(std::max(valueSlotCount, 0)), 0);
    processChangedCount = 0;
}

bool CSRVAudioPlugInVST2::IsParameterIndex(int index)
{
    if (dspObject == nullptr)
    {
        return false;
    }
    // Computed in long long so that first + numParams cannot overflow; with first 1 and numParams
    // 8, indices 1 to 8 pass.
    const long long first = dspObject->GetFirstParameterIndex();
    return index >= first && index < first + numParams;
}

void CSRVAudioPlugInVST2::MarkValueChanged(int index)
{
    if (ownEditor != nullptr)
    {
        ownEditor->markValueChanged(index);
    }
}

const ParamDescriptor* CSRVAudioPlugInVST2::FindDescriptor(int index)
{
    if (dspObject == nullptr)
    {
        return nullptr;
    }
    int local = 0;
    // The DSP object maps the binding's index to the owning algorithm object and stores that
    // object's own parameter number in local.
    const CSRVDSPAlgInterface* owner = dspObject->FindParameterOwner(index, local);
    return owner == nullptr ? nullptr : owner->GetDescriptor(local);
}

int CSRVAudioPlugInVST2::ProgramForChanges()
{
    // Read with load because both the audio path (ProcessBlock) and setParameter use it.
    return curProgram.load();
}

// ---- SDK operations ----

void CSRVAudioPlugInVST2::suspend()
{
    if (dspObject != nullptr)
    {
        dspObject->Suspend();
    }
}

void CSRVAudioPlugInVST2::setSampleRate(float sampleRateHz)
{
    AudioEffectX::setSampleRate(sampleRateHz);
    if (dspObject != nullptr)
    {
        dspObject->SetSampleRate(sampleRateHz);
    }
}

void CSRVAudioPlugInVST2::setBlockSize(VstInt32 blockSizeFrames)
{
    AudioEffectX::setBlockSize(blockSizeFrames);
    if (dspObject != nullptr)
    {
        dspObject->SetBlockSize(blockSizeFrames);
    }
}

void CSRVAudioPlugInVST2::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    // The tempo is passed before the block, so the block is processed with the host's current
    // tempo.
    UpdateTempo();
    ProcessBlock(inputs, outputs, sampleFrames);
}

void CSRVAudioPlugInVST2::ProcessBlock(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    if (dspObject == nullptr)
    {
        return;
    }
    const VstTimeInfo* time = getTimeInfo(kVstTransportPlaying);
    // A time info with no flags set carries no transport state, so the DSP object keeps the last
    // one it was given.
    if (time != nullptr && time->flags != 0)
    {
        dspObject->SetTransportPlaying((time->flags & kVstTransportPlaying) != 0);
    }
    // Process writes changed indices into processChangedList and their number into
    // processChangedCount, which starts from zero.
    processChangedCount = 0;
    dspObject->Process(inputs, outputs, sampleFrames, processChangedList.data(), &processChangedCount);

    // Only entries a program already holds are updated: inserting one would allocate here.
    const int count = std::clamp(processChangedCount, 0, static_cast<int>(processChangedList.size()));
    // The program is looked up once per block; when no program matches, only the editor hears of
    // the changes.
    const auto program = programs.find(ProgramForChanges());
    for (int entry = 0; entry < count; ++entry)
    {
        const int index = processChangedList[static_cast<std::size_t>(entry)];
        // Only parameter indices enter the program's values; status indices from Process still
        // reach the editor.
        if (program != programs.end() && IsParameterIndex(index))
        {
            const auto value = program->second.values.find(index);
            if (value != program->second.values.end())
            {
                value->second = dspObject->GetParameterNormalised(index);
            }
        }
        MarkValueChanged(index);
    }
}

void CSRVAudioPlugInVST2::setParameter(VstInt32 index, float value)
{
    // Nothing happens when normalisedFromHost gives no value or no DSP object is attached.
    const std::optional<float> normalised = normalisedFromHost(value);
    if (!normalised || dspObject == nullptr)
    {
        return;
    }
    const int program = ProgramForChanges();
    StoreProgramValue(program, index, *normalised);
    paramChangedCount = 0;
    dspObject->SetParameter(index, *normalised, paramChangedList.data(), &paramChangedCount);
    // When the DSP object reports no change, neither the editor nor any dependent index is
    // touched.
    if (!dspObject->HaveParametersChanged())
    {
        return;
    }
    MarkValueChanged(index);
    const int count = std::clamp(paramChangedCount, 0, static_cast<int>(paramChangedList.size()));
    for (int entry = 0; entry < count; ++entry)
    {
        // Each parameter that changed along with index gets the DSP object's own normalised value
        // stored and reported.
        const int changed = paramChangedList[static_cast<std::size_t>(entry)];
        StoreProgramValue(program, changed, dspObject->GetParameterNormalised(changed));
        MarkValueChanged(changed);
    }
}

float CSRVAudioPlugInVST2::getParameter(VstInt32 index)
{
    return dspObject == nullptr ? 0.0f : dspObject->GetParameterNormalised(index);
}

void CSRVAudioPlugInVST2::setParameterAutomated(VstInt32 index, float value)
{
    // The host records what the parameter takes, never a NaN or a value past the ends.
    const std::optional<float> normalised = normalisedFromHost(value);
    if (!normalised)
    {
        return;
    }
    // Indices the SDK knows go through its automation path, which calls setParameter and informs
    // the host; higher indices go straight to setParameter.
    if (index >= 0 && index < numParams)
    {
        AudioEffectX::setParameterAutomated(index, *normalised);
    }
    else
    {
        setParameter(index, *normalised);
    }
}

std::string CSRVAudioPlugInVST2::getParameterLabel(VstInt32 index)
{
    if (dspObject == nullptr)
    {
        return std::string();
    }
    const ParamDescriptor* descriptor = FindDescriptor(index);
    if (descriptor == nullptr)
    {
        // An index that no algorithm object owns shows as n/a.
        return kNoDescriptorText;
    }
    // Only a descriptor with exactly one label, a numeric unit, gives a label; any other
    // descriptor gives the empty text.
    return descriptor->labels.size() == 1 ? descriptor->labels.front() : std::string();
}

std::string CSRVAudioPlugInVST2::getParameterDisplay(VstInt32 index)
{
    return dspObject == nullptr ? std::string() : dspObject->GetParameterText(index, false, false);
}

std::string CSRVAudioPlugInVST2::getParameterName(VstInt32 index)
{
    if (dspObject == nullptr)
    {
        return std::string();
    }
    const ParamDescriptor* descriptor = FindDescriptor(index);
    return descriptor == nullptr ? std::string(kNoDescriptorText) : descriptor->name;
}

bool CSRVAudioPlugInVST2::getParameterProperties(VstInt32 index, VstParameterProperties* properties)
{
    if (dspObject == nullptr)
    {
        return false;
    }
    *properties = VstParameterProperties{};
    const ParamDescriptor* descriptor = FindDescriptor(index);
    // Without a descriptor, minimum, maximum and step are all 0, so the properties describe an
    // empty range with the float-step flag only.
    const double minimum = descriptor == nullptr ? 0.0 : descriptor->minimum;
    const double maximum = descriptor == nullptr ? 0.0 : descriptor->maximum;
    const double step = descriptor == nullptr ? 0.0 : descriptor->step;

    properties->minInteger = truncateToInt32(minimum);
    properties->maxInteger = truncateToInt32(maximum);
    properties->stepInteger = truncateToInt32(step);
    // The step as a fraction of the range, which is what a normalised step is. The descriptor's
    // own plain-to-normalised mapping would clamp the step into the range first and give 1 for
    // every range that does not start at 0.
    const double range = maximum - minimum;
    // For example, step 0.5 over -32..-12 gives 0.025; an empty or inverted range gives 0.
    const float normalisedStep = range > 0.0 ? static_cast<float>(step / range) : 0.0f;
    properties->stepFloat = normalisedStep;
    properties->smallStepFloat = normalisedStep;
    properties->largeStepFloat = normalisedStep;
    properties->largeStepInteger = truncateToInt32(normalisedStep);
    // Steps of 1 or more, as on the lists, also announce integer minimum, maximum and step; finer
    // steps announce the float step only.
    properties->flags = step < 1.0 ? kVstParameterUsesFloatStep
                                   : kVstParameterUsesIntegerMinMax | kVstParameterUsesFloatStep | kVstParameterUsesIntStep;
    if (IsSwitchParameter(index))
    {
        properties->flags |= kVstParameterIsSwitch;
    }
    copyVstText(properties->label, getParameterLabel(index), kVstMaxParamStrLen);
    return true;
}

bool CSRVAudioPlugInVST2::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    // The larger of the two channel counts sets both sides; only mono and stereo are accepted.
    const int channels = std::max(input->numChannels, output->numChannels);
    if (dspObject == nullptr || (channels != 1 && channels != 2))
    {
        return false;
    }
    dspObject->SetChannels(channels, channels);
    arrangementSet = true;
    return true;
}

bool CSRVAudioPlugInVST2::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    if (arrangementSet)
    {
        return false;
    }
    *input = &arrangements[0];
    *output = &arrangements[1];
    return true;
}

VstInt32 CSRVAudioPlugInVST2::startProcess()
{
    if (dspObject != nullptr)
    {
        // Start and stop of processing count as transport play and stop; ProcessBlock may change
        // this again from the host's time info.
        dspObject->SetTransportPlaying(true);
    }
    return 0;
}

VstInt32 CSRVAudioPlugInVST2::stopProcess()
{
    if (dspObject != nullptr)
    {
        dspObject->SetTransportPlaying(false);
    }
    return 0;
}

bool CSRVAudioPlugInVST2::getEffectName(std::string& name)
{
    if (dspObject == nullptr)
    {
        return false;
    }
    name = dspObject->GetName(false);
    return true;
}

bool CSRVAudioPlugInVST2::getVendorString(std::string& text)
{
    text = kFrameworkVendor;
    return true;
}

bool CSRVAudioPlugInVST2::getProductString(std::string& text)
{
    text = kFrameworkProduct;
    return true;
}

VstPlugCategory CSRVAudioPlugInVST2::getPlugCategory()
{
    return kPlugCategEffect;
}

// ---- Own operations ----

void CSRVAudioPlugInVST2::UpdateTempo()
{
    if (dspObject == nullptr)
    {
        return;
    }
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
    // The tempo is passed only when the host marks it valid; otherwise the DSP object keeps its
    // last tempo.
    if (time != nullptr && (time->flags & kVstTempoValid) != 0)
    {
        dspObject->SetTempo(time->tempo);
    }
}

void CSRVAudioPlugInVST2::OnPlugInText(const std::string& text)
{
    // The request word may appear anywhere in the text.
    if (dspObject == nullptr || text.find(kUpdateParameterValues) == std::string::npos)
    {
        return;
    }
    const int first = dspObject->GetFirstParameterIndex();
    for (int index = first; index < first + numParams; ++index)
    {
        // Each current value goes through setParameterAutomated, so the host records it and the
        // binding stores it in the program again.
        setParameterAutomated(index, dspObject->GetParameterNormalised(index));
    }
}

void CSRVAudioPlugInVST2::OnBindingStateDocument(const PluginStateDocument&)
{
}

bool CSRVAudioPlugInVST2::IsSwitchParameter(int index)
{
    const ParamDescriptor* descriptor = FindDescriptor(index);
    // A switch is a two-entry list whose labels are On and Off, in either order and either
    // spelling.
    if (descriptor == nullptr || descriptor->curve != CurveList || descriptor->labels.size() != 2)
    {
        return false;
    }
    const std::string& first = descriptor->labels[0];
    const std::string& second = descriptor->labels[1];
    return (isOnLabel(first) && isOffLabel(second)) || (isOffLabel(first) && isOnLabel(second));
}
