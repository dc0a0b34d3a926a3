#include "CSRVMivoVST2.h"

#include "CSRVMivoGUIEditorVST.h"
#include "CSRVMivoPlugInDSP.h"
#include "HostValue.h"
#include "MivoHostProtocol.h"
#include "ProductIdentity.h"
#include "ProductParameters.h"

#include <algorithm>
#include <utility>

namespace
{
// Channels of the effect as a host first sees it: 5.1 in and out.
constexpr int kSurroundChannels = 6;
} // namespace

CSRVMivoVST2::CSRVMivoVST2(audioMasterCallback audioMaster)
    : CSRVAudioPlugInVST2(audioMaster, 1, kProductParameterCount, kSurroundChannels, kSurroundChannels),
      dsp(std::make_unique<CSRVMivoPlugInDSP>())
{
    dsp->SetChannels(kSurroundChannels, kSurroundChannels);
    // The DSP object reports 23 values (parameters and status values): the changed-index lists
    // are made for that many.
    AttachDSPObject(dsp.get());
    setUniqueID(kMivoUniqueId);
    BuildProgramList();
    programsAreChunks(true);
    setSpeakerArrangementType(arrangements[0], kSpeakerArr51);
    setSpeakerArrangementType(arrangements[1], kSpeakerArr51);
    auto editor = std::make_unique<CSRVMivoGUIEditorVST>(this);
    editor->createControlSet(0);
    SetOwnEditor(std::move(editor));
    editorMessage = std::make_unique<CSRVVST2PlugEditorMessage>(this);
    dsp->SetEditorSink(editorMessage.get());
}

CSRVMivoVST2::~CSRVMivoVST2()
{
    // Nothing of the framework part may reach the DSP object once it is gone.
    dspObject = nullptr;
    dsp.reset();
    editorMessage.reset();
}

int CSRVMivoVST2::ProgramForChanges()
{
    return curProgram.load() == 0 ? 0 : kNoProgram;
}

void CSRVMivoVST2::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    ProcessBlock(inputs, outputs, sampleFrames);
}

void CSRVMivoVST2::setParameterAutomated(VstInt32 index, float value)
{
    if (!normalisedFromHost(value))
    {
        return;
    }
    const int current = curProgram.load();
    if (current != 0 && index >= 0 && index < numParams)
    {
        // The edit starts from what the user hears: the current program's values, now in program
        // 0. Entries are assigned in place (every program holds every parameter), so the audio
        // thread, which starts storing into program 0 only once it is current, sees no map change.
        const auto source = programs.find(current);
        if (source != programs.end())
        {
            std::map<int, float>& target = programs[0].values;
            for (const auto& [parameter, stored] : source->second.values)
            {
                target[parameter] = stored;
            }
        }
        curProgram.store(0);
        updateDisplay();
    }
    CSRVAudioPlugInVST2::setParameterAutomated(index, value);
}

bool CSRVMivoVST2::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    const int channels = std::max(input->numChannels, output->numChannels);
    if (channels != 1 && channels != 2 && channels != kSurroundChannels)
    {
        return false;
    }
    dsp->SetChannels(channels, channels);
    return true;
}

bool CSRVMivoVST2::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = &arrangements[0];
    *output = &arrangements[1];
    return true;
}

bool CSRVMivoVST2::getVendorString(std::string& text)
{
    text = MivoMakerName;
    return true;
}

VstInt32 CSRVMivoVST2::canDo(const std::string& text)
{
    return text == PlugInIdentityCapability ? 1 : 0;
}
