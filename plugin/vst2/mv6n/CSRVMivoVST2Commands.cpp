// The Mv6n effect's host command channel: MivoHost's commands, carried by effOfflinePrepare.
#include "CSRVMivoVST2.h"

#include "BKMivoDSP.h"
#include "CSRVMivoPlugInDSP.h"
#include "ProductIdentity.h"
#include "VstOfflineTask.h"
#include "VstSpeakerArrangement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

static_assert(BKMivoDSP::kSummaryWordCount == kLoudnessSummaryWordCount,
              "the host's results array holds exactly one summary");
static_assert(std::string_view(kMivoEffectName) == MivoProductName,
              "the effect name is the one MivoHost compares");

VstInt32 CSRVMivoVST2::offlinePrepare(VstOfflineTask* task, VstInt32)
{
    if (task == nullptr)
    {
        return 0;
    }
    // Compared unsigned, so that a negative code is as unknown as one past the last.
    if (static_cast<std::uint32_t>(task->index) >= static_cast<std::uint32_t>(kHostCommandCount))
    {
        return 0;
    }
    const auto command = static_cast<HostCommand>(task->index);
    switch (command)
    {
    case HostCommand::SetChannelCount:
        return SetChannelCount(task->value) ? 1 : 0;
    case HostCommand::ResetResults:
        ResetResults(static_cast<float>(task->readPosition));
        return 1;
    case HostCommand::StartAnalysis:
        StartAnalysis(task->value);
        return 1;
    case HostCommand::FinishAnalysis:
        FinishAnalysis();
        return 1;
    case HostCommand::StartCorrection:
        StartCorrection();
        return 1;
    case HostCommand::FinishCorrection:
        FinishCorrection();
        return 1;
    case HostCommand::GetResults:
        return CopyResultArray(*task) ? 1 : 0;
    case HostCommand::GetSettingsText:
    case HostCommand::GetSettingsTextWithChanges:
        return CopySettingsText(*task, command) ? 1 : 0;
    case HostCommand::GetLatency:
        return GetLatency(*task) ? 1 : 0;
    }
    return 0;
}

bool CSRVMivoVST2::SetChannelCount(VstInt32 channels)
{
    if (channels > cEffect.numInputs || channels > cEffect.numOutputs)
    {
        return false;
    }
    // Only the channel count of an arrangement is read.
    VstSpeakerArrangement input{};
    input.type = kSpeakerArrUserDefined;
    input.numChannels = channels;
    VstSpeakerArrangement output = input;
    return setSpeakerArrangement(&input, &output);
}

void CSRVMivoVST2::ResetResults(float status)
{
    dsp->ResetResults();
    dsp->SetAnalysisStatus(status);
}

void CSRVMivoVST2::StartAnalysis(VstInt32 frames)
{
    dsp->StartAnalysisPass(frames);
    startProcess();
}

void CSRVMivoVST2::FinishAnalysis()
{
    dsp->FinishAnalysisPass();
    stopProcess();
}

void CSRVMivoVST2::StartCorrection()
{
    dsp->StartCorrectionPass();
    startProcess();
}

void CSRVMivoVST2::FinishCorrection()
{
    dsp->FinishCorrectionPass();
    stopProcess();
}

bool CSRVMivoVST2::CopyResultArray(VstOfflineTask& task)
{
    if (task.hostOwned == nullptr)
    {
        return false;
    }
    // A copy of this call's own, made under the DSP object's lock: the editor's idle reads the same
    // summary on the GUI thread meanwhile, and a pointer into the object's copy would be written
    // under this read.
    std::vector<float> summary(BKMivoDSP::kSummaryWordCount);
    const int count = dsp->CopyDataArray(BKMivoDSP::kCorrectionSummary, summary);
    // No summary (the measurement engines are missing) is a refusal, not an empty success: the
    // host's zero-filled array would otherwise pass for a measured programme.
    if (count <= 0 || count > task.returnValue)
    {
        return false;
    }
    std::memcpy(task.hostOwned, summary.data(), static_cast<std::size_t>(count) * sizeof(float));
    return true;
}

bool CSRVMivoVST2::GetLatency(VstOfflineTask& task)
{
    task.value = dsp->GetLatency();
    return true;
}

bool CSRVMivoVST2::CopySettingsText(VstOfflineTask& task, HostCommand command)
{
    // A negative capacity cannot be written to; taking it as 0 would report success for a text
    // the host never gets.
    if (task.hostOwned == nullptr || task.returnValue < 0)
    {
        return false;
    }
    const std::string text =
        command == HostCommand::GetSettingsTextWithChanges ? dsp->GetSettingsTextFull() : dsp->GetSettingsText();
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(task.returnValue));
    std::memcpy(task.hostOwned, text.data(), length);
    task.returnValue = static_cast<VstInt32>(length);
    return true;
}
