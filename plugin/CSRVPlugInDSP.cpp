/*
 * Implements the framework's base plug-in DSP object: host settings (sample rate, block size,
 * tempo, channels, suspend) go to every DSP algorithm object, and parameter values live in the
 * current object's descriptors. SetParameter applies the preset-modified rule first and then
 * stores the value. Process copies each block's inputs into scratch buffers, which SetChannels
 * marks for remaking, and hands the copies to the current object. Global parameter indices are
 * routed to an owner object and its local id through parameterOffsets.
 */
#include "CSRVPlugInDSP.h"

#include "DataArrayCopy.h"
#include "TickCount.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// GetIntProperty's answer ('SRVP'); nothing in the system asks for it.
constexpr std::int32_t kFrameworkIntProperty = 0x53525650;
} // namespace

CSRVPlugInDSP::CSRVPlugInDSP(bool userPresetsEnabledFlag, bool secondFlagValue)
    : CSRVPlugInInterface(userPresetsEnabledFlag, secondFlagValue),
      intProperty(kFrameworkIntProperty)
{
}

CSRVPlugInDSP::~CSRVPlugInDSP() = default;

float CSRVPlugInDSP::GetParameter(int index)
{
    if (currentDSP == nullptr)
    {
        return 0.0f;
    }
    const ParamDescriptor* descriptor = currentDSP->GetDescriptor(index);
    return descriptor == nullptr ? 0.0f : static_cast<float>(descriptor->normalisedValue);
}

void CSRVPlugInDSP::ReservedSlot1()
{
}

void CSRVPlugInDSP::SetParameter(int index, float normalised, int* /*changedIndices*/, int* changedCount)
{
    // Runs before the descriptor takes the value, so the rule compares against the old value; run
    // afterwards, every value would already equal the stored one and no change would ever count.
    MarkPresetModifiedAfterEcho(index, normalised);
    if (changedCount != nullptr)
    {
        *changedCount = 0;
    }
    // Set even when there is no current object and the value goes nowhere.
    parametersChanged = true;
    if (currentDSP == nullptr)
    {
        return;
    }
    if (ParamDescriptor* descriptor = currentDSP->GetDescriptor(index))
    {
        descriptor->SetNormalisedValue(normalised);
    }
}

void CSRVPlugInDSP::MarkPresetModifiedAfterEcho(int index, float normalised)
{
    // Values without a descriptor (a product's status values, which a binding hands back, also from
    // the real-time thread) and a value set to what it is already modify no preset. Looked at
    // first, so such calls touch none of the preset state below.
    const ParamDescriptor* descriptor = currentDSP == nullptr ? nullptr : currentDSP->GetDescriptor(index);
    if (descriptor == nullptr || std::isnan(normalised) || static_cast<float>(descriptor->normalisedValue) == normalised)
    {
        return;
    }
    // Without a sink the flag stays false, so a later change with a sink set can still send the
    // update. The flag also stays false before the first preset load or state read, and while a
    // document's own values are applied.
    if (!stateLoaded || editorSink == nullptr || readingStateParameters)
    {
        return;
    }
    // Unsigned difference read as signed: right across one wrap of the counter.
    const auto sinceLoadMs = static_cast<std::int32_t>(win32::tickCountMs() - loadStamp);
    // The bound is inclusive: a change exactly 500 ms after the load is still taken as an echo.
    if (sinceLoadMs <= kPresetEchoWindowMs)
    {
        return;
    }
    // exchange lets only the first qualifying change after a load send the document; later changes
    // find the flag already true.
    if (!presetModified.exchange(true))
    {
        SendStateToEditor(StateDocumentAction::kGUIWantsUpdate);
    }
}

void CSRVPlugInDSP::SetParameterValue(int index, float normalised)
{
    // Null lists are allowed here because SetParameter checks changedCount before writing to it.
    SetParameter(index, normalised, nullptr, nullptr);
}

void CSRVPlugInDSP::BeforeLoadPreset(int)
{
}

void CSRVPlugInDSP::SetSampleRate(double sampleRateHz)
{
    for (auto& [key, object] : dspObjects)
    {
        object->SetSampleRate(sampleRateHz);
    }
}

void CSRVPlugInDSP::SetBlockSize(int blockSizeFrames)
{
    for (auto& [key, object] : dspObjects)
    {
        object->SetBlockSize(blockSizeFrames);
    }
}

std::string CSRVPlugInDSP::GetName(bool kind)
{
    return kind ? effectKind : effectName;
}

int CSRVPlugInDSP::GetIntProperty()
{
    return intProperty;
}

void CSRVPlugInDSP::Suspend()
{
    for (auto& [key, object] : dspObjects)
    {
        object->Suspend();
    }
}

int CSRVPlugInDSP::SetChannels(int inputChannels, int outputChannels)
{
    // Process copies the inputs into kMaxChannels scratch buffers: more could not be copied.
    const auto outside = [](int count) { return count < 0 || count > kMaxChannels; };
    if (outside(inputChannels) || outside(outputChannels))
    {
        return 0;
    }
    // Equal counts return before the objects are told, so the scratch buffers are not marked for
    // remaking.
    if (inputChannels == numInputs && outputChannels == numOutputs)
    {
        return 0;
    }
    numInputs = inputChannels;
    numOutputs = outputChannels;
    for (auto& [key, object] : dspObjects)
    {
        object->SetChannels(inputChannels, outputChannels);
    }
    // -1 lies below any frames > 0, so the next Process always remakes the buffers.
    scratchLength = -1;
    return 0;
}

int CSRVPlugInDSP::GetNumInputs()
{
    return numInputs;
}

int CSRVPlugInDSP::GetNumOutputs()
{
    return numOutputs;
}

void CSRVPlugInDSP::Flush()
{
    if (currentDSP != nullptr)
    {
        currentDSP->Flush();
    }
}

void CSRVPlugInDSP::Process(float** inputs, float** outputs, int frames, int* changedIndices,
                            int* changedCount) noexcept
{
    // This early return leaves changedCount as the caller passed it.
    if (currentDSP == nullptr || frames <= 0)
    {
        return;
    }
    if (changedCount != nullptr)
    {
        *changedCount = 0;
    }
    if (frames != currentDSP->GetBlockSize())
    {
        currentDSP->SetBlockSize(frames);
    }
    // Buffers only grow: buffers of 512 frames serve a 256-frame block as they are, while a
    // 1024-frame block remakes them. When the remake fails, the block is skipped and outputs are
    // not written.
    if (scratchLength < frames && !ResizeScratchBuffers(frames))
    {
        return;
    }
    const auto samples = static_cast<std::size_t>(frames);
    // Read once, so a SetChannels on another thread cannot change the loop bound mid-block;
    // SetChannels keeps the count at most kMaxChannels. A null input channel leaves its scratch
    // buffer as it was, zeros after a remake or the previous block's samples otherwise.
    const int channels = numInputs.load();
    for (int channel = 0; channel < channels; ++channel)
    {
        if (inputs != nullptr && inputs[channel] != nullptr)
        {
            std::copy_n(inputs[channel], samples, scratchPointers[channel]);
        }
    }
    currentDSP->Process(scratchPointers.data(), outputs, inputValues.data(), outputValues.data(), frames,
                        changedIndices, changedCount);
}

bool CSRVPlugInDSP::ResizeScratchBuffers(int frames) noexcept
{
    // Made aside first, so a failed allocation leaves the old buffers as they were.
    std::array<std::vector<float>, kMaxChannels> fresh;
    try
    {
        for (auto& buffer : fresh)
        {
            buffer.assign(static_cast<std::size_t>(frames), 0.0f);
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // After the swap, fresh holds the old buffers, which are freed when the function returns.
    scratchBuffers.swap(fresh);
    for (int channel = 0; channel < kMaxChannels; ++channel)
    {
        scratchPointers[channel] = scratchBuffers[channel].data();
    }
    scratchLength = frames;
    return true;
}

void CSRVPlugInDSP::ReservedSlot2()
{
}

float CSRVPlugInDSP::GetParameterNormalised(int index)
{
    return GetParameter(index);
}

float CSRVPlugInDSP::GetParameterPlain(int index)
{
    // Goes through GetParameter, so an override of GetParameter also shapes the plain value.
    return paramInfo == nullptr ? 0.0f : paramInfo->NormalisedToPlain(index, GetParameter(index));
}

float CSRVPlugInDSP::GetParameterNormalisedAgain(int index)
{
    return GetParameter(index);
}

float CSRVPlugInDSP::PlainToNormalised(int index, float plain)
{
    return paramInfo == nullptr ? 0.0f : paramInfo->PlainToNormalised(index, plain);
}

float CSRVPlugInDSP::NormalisedToPlain(int index, float normalised)
{
    return paramInfo == nullptr ? 0.0f : paramInfo->NormalisedToPlain(index, normalised);
}

const float* CSRVPlugInDSP::GetDataArray(int, int& count)
{
    count = 0;
    return nullptr;
}

int CSRVPlugInDSP::CopyDataArray(int kind, std::vector<float>& buffer)
{
    int count = 0;
    const float* values = GetDataArray(kind, count);
    // In the base, GetDataArray gives null and 0, so this copies an empty array.
    return copyDataArrayInto(values, count, buffer);
}

int CSRVPlugInDSP::ReservedQuery1(int, int, int)
{
    return 0;
}

std::string CSRVPlugInDSP::GetParameterText(int index, bool withName, bool withUnit)
{
    int local = 0;
    CSRVDSPAlgInterface* owner = FindParameterOwner(index, local);
    const ParamDescriptor* descriptor = owner == nullptr ? nullptr : owner->GetDescriptor(local);
    return descriptor == nullptr ? std::string() : descriptor->GetValueText(withName, withUnit, -1.0);
}

int CSRVPlugInDSP::GetParameterCount()
{
    return paramInfo == nullptr ? 0 : paramInfo->GetNumParameters();
}

int CSRVPlugInDSP::GetFirstParameterIndex()
{
    return paramInfo == nullptr ? 0 : paramInfo->GetFirstParameterId();
}

int CSRVPlugInDSP::ReservedQuery2()
{
    return 0;
}

void CSRVPlugInDSP::GetExtraValues(std::vector<int>& indices, int&)
{
    indices.clear();
}

void CSRVPlugInDSP::SetTempo(double beatsPerMinute)
{
    // Only the current object's tempo is compared; when it already matches, no object is updated,
    // even if another object holds a different tempo.
    if (currentDSP == nullptr || beatsPerMinute == currentDSP->GetTempo())
    {
        return;
    }
    for (auto& [key, object] : dspObjects)
    {
        object->SetTempo(beatsPerMinute);
        // Marks each object changed after it takes the tempo.
        object->MarkChanged();
    }
}

int CSRVPlugInDSP::ReservedQuery3()
{
    return 0;
}

void CSRVPlugInDSP::ApplyParameterMap(const ValueMap& values)
{
    // A map of the wrong size is ignored whole: with 8 parameters, a map of 7 entries applies none
    // of them.
    if (static_cast<long long>(values.size()) != GetParameterCount())
    {
        return;
    }
    for (const auto& [index, value] : values)
    {
        SetParameterValue(index, value);
    }
}

const unsigned char* CSRVPlugInDSP::GetDSPChunk(int& size)
{
    size = 0;
    return nullptr;
}

void CSRVPlugInDSP::SetDSPChunk(const unsigned char*, int)
{
}

void CSRVPlugInDSP::SetTimeInfo(const HostTimeInfo& info)
{
    timeInfo = info;
}

bool CSRVPlugInDSP::SetTransportPlaying(bool playing)
{
    // Reports a change only; the stored value is overwritten either way.
    const bool differs = playing != transportPlaying;
    transportPlaying = playing;
    return differs;
}

bool CSRVPlugInDSP::IsTransportPlaying()
{
    return transportPlaying;
}

CSRVDSPAlgInterface* CSRVPlugInDSP::FindParameterOwner(int index, int& local)
{
    const long long first = GetFirstParameterIndex();
    const long long value = index;
    // Only indices from first + sharedParameterCount up to first + parameter count are routed by
    // offset; any other index goes to the first object with its local id unchanged.
    if (value >= first + sharedParameterCount && value < first + GetParameterCount() && !parameterOffsets.empty())
    {
        // k = how many objects after the first start at or below the index.
        std::size_t k = 0;
        // Example: offsets {0, 8, 12} and index 10. Entry 1 (8 <= 10) counts and entry 2 (12 > 10)
        // does not, so k = 1 and local = 10 - (8 - 0) = 2 on object 1.
        for (std::size_t entry = 1; entry < parameterOffsets.size(); ++entry)
        {
            if (parameterOffsets[entry] <= index)
            {
                ++k;
            }
        }
        local = index - (parameterOffsets[k] - parameterOffsets.front());
        return GetDSPObject(static_cast<int>(k));
    }
    local = index;
    // The first object in key order, or null when there are no objects.
    return dspObjects.empty() ? nullptr : dspObjects.begin()->second.get();
}

int CSRVPlugInDSP::GetParameterOffset(CSRVDSPAlgInterface* object)
{
    // Stays 0 when the object is not found, which gives offset 0, the same as for the first
    // object.
    int key = 0;
    for (const auto& [objectKey, candidate] : dspObjects)
    {
        if (candidate.get() == object)
        {
            key = objectKey;
            break;
        }
    }
    // The object's key is used as its position in parameterOffsets.
    if (key > 0 && static_cast<std::size_t>(key) < parameterOffsets.size())
    {
        return parameterOffsets[static_cast<std::size_t>(key)] - parameterOffsets.front();
    }
    return 0;
}

void CSRVPlugInDSP::SetParameterIndexing(int base, int sharedCount)
{
    indexBase = base;
    sharedParameterCount = sharedCount;
}
