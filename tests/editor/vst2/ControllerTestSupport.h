#pragma once

// The VST 2.4 editor controller between a real framework editor and the product's plug-in DSP
// object, without a window: an effect put together as the Mv6n effect is, over a product DSP
// object that records what the controller asks of it, and an editor whose onPlugInText feeds the
// editor's receiver of the text protocol. Also a pass of generated noise run through the effect
// and the DSP object's pass operations, as the host's command channel runs it.

#include "CSRVAudioPlugInVST2.h"
#include "CSRVGuiEditor.h"
#include "CSRVMivoPlugInDSP.h"
#include "CSRVVST2PlugEditorMessage.h"
#include "EditorTextReceiver.h"
#include "ISRVPresetListener.h"
#include "MivoHostProtocol.h"
#include "ProductParameters.h"
#include "Vst2TestHost.h"
#include "VstOfflineTask.h"

#include <array>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace controllertest {

// A framework editor that hands every text to its receiver; no window, no timer.
class ReceivingEditor : public CSRVGuiEditor
{
public:
    explicit ReceivingEditor(CSRVAudioPlugInVST2* effect) : CSRVGuiEditor(effect, kEditorValueCount) {}

    void onPlugInText(const std::string& text) override { receiver.receive(text); }
    void updateBackground() override {}

    EditorTextReceiver receiver;
};

// Also keeps every text and document, in order: only for tests that send from one thread.
class RecordingEditor : public ReceivingEditor
{
public:
    using ReceivingEditor::ReceivingEditor;

    void onPlugInText(const std::string& text) override
    {
        texts.push_back(text);
        ReceivingEditor::onPlugInText(text);
    }
    void onStateDocument(const PluginStateDocument& document) override { documents.push_back(document); }

    std::vector<std::string> texts;
    std::vector<PluginStateDocument> documents;
};

// The product's DSP object with user presets switched on (the product keeps them off; the
// framework then needs a listener) and a log of the calls the controller makes on it.
class ObservedMivoDSP : public CSRVMivoPlugInDSP, private ISRVPresetListener
{
public:
    ObservedMivoDSP()
    {
        userPresetsEnabled = true;
        SetPresetListener(this);
    }

    void SaveUserPreset(const std::string& name, bool overwrite) override
    {
        calls.push_back((overwrite ? "save " : "save-as ") + name);
        CSRVMivoPlugInDSP::SaveUserPreset(name, overwrite);
    }
    void DeleteUserPreset(const std::string& name) override
    {
        calls.push_back("delete " + name);
        CSRVMivoPlugInDSP::DeleteUserPreset(name);
    }
    void RebuildPresetLists() override
    {
        calls.push_back("rebuild");
        CSRVMivoPlugInDSP::RebuildPresetLists();
    }
    std::string HandleEditorMessage(const std::string& text) override
    {
        calls.push_back("handle " + text);
        return CSRVMivoPlugInDSP::HandleEditorMessage(text);
    }

    std::vector<std::string> calls;

private:
    void ReservedSlot1() override {}
    void DSPObjectRegistered(CSRVDSPAlgInterface*, int&) override {}
    void PresetDeleted(const std::string&, CSRVDSPAlgInterface*) override {}
    void PresetSaved(CSRVAudioPreset*, CSRVDSPAlgInterface*, bool) override {}
};

// The framework effect over an ObservedMivoDSP (stereo), with a RecordingEditor and the VST 2.4
// message sink between them, as CSRVMivoVST2 puts its parts together.
class ControllerEffect : public CSRVAudioPlugInVST2
{
public:
    explicit ControllerEffect(audioMasterCallback audioMaster)
        : CSRVAudioPlugInVST2(audioMaster, 1, kProductParameterCount, 2, 2),
          sink(this),
          dsp(std::make_unique<ObservedMivoDSP>())
    {
        dsp->SetChannels(2, 2);
        AttachDSPObject(dsp.get());
        BuildProgramList();
        SetOwnEditor(std::make_unique<RecordingEditor>(this));
        dsp->SetEditorSink(&sink);
    }
    ~ControllerEffect() override
    {
        dspObject = nullptr;
        dsp.reset();
    }

    void SelectProgram(int number) override
    {
        dsp->calls.push_back("select " + std::to_string(number));
        CSRVAudioPlugInVST2::SelectProgram(number);
    }

    ObservedMivoDSP& Dsp() { return *dsp; }
    RecordingEditor& Editor() { return static_cast<RecordingEditor&>(*GetOwnEditor()); }
    Sorvin::ISRVSDKController& Controller() { return *Editor().getController(); }

private:
    CSRVVST2PlugEditorMessage sink;
    std::unique_ptr<ObservedMivoDSP> dsp; // goes before the sink it sends to
};

// A programme of seeded noise, two channels at 48000 Hz, fed in blocks of a tenth of a second.
class NoisePass
{
public:
    static constexpr int kRateHz = 48000;
    static constexpr int kBlockFrames = 4800;

    explicit NoisePass(int blocks) : blocks(blocks)
    {
        std::mt19937 generator(38u);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (auto& channel : input)
        {
            channel.resize(static_cast<std::size_t>(kBlockFrames));
            for (float& sample : channel)
                sample = noise(generator);
        }
        for (auto& channel : output)
            channel.assign(static_cast<std::size_t>(kBlockFrames), 0.0f);
    }

    int frames() const { return blocks * kBlockFrames; }

    // Analysis, then correction, each between startProcess and stopProcess with its blocks through
    // processReplacing: the passes a job runs, driven on the plug-in DSP object itself.
    void run(CSRVAudioPlugInVST2& effect, CSRVMivoPlugInDSP& dsp)
    {
        dsp.StartAnalysisPass(frames());
        feed(effect);
        dsp.FinishAnalysisPass();
        effect.stopProcess();
        dsp.StartCorrectionPass();
        feed(effect);
        dsp.FinishCorrectionPass();
        effect.stopProcess();
    }

    // The same pass through MivoHost's command channel (effOfflinePrepare), whose start and finish
    // commands open and close processing themselves.
    void runThroughCommandChannel(AEffect* effect)
    {
        command(effect, HostCommand::StartAnalysis, frames());
        feed(effect);
        command(effect, HostCommand::FinishAnalysis);
        command(effect, HostCommand::StartCorrection);
        feed(effect);
        command(effect, HostCommand::FinishCorrection);
    }

private:
    static void command(AEffect* effect, HostCommand code, VstInt32 value = 0)
    {
        VstOfflineTask record{};
        record.index = static_cast<VstInt32>(code);
        record.value = value;
        effect->dispatcher(effect, effOfflinePrepare, 0, 0, &record, 0.0f);
    }

    void feed(AEffect* effect)
    {
        std::array<float*, 2> in{input[0].data(), input[1].data()};
        std::array<float*, 2> out{output[0].data(), output[1].data()};
        for (int block = 0; block < blocks; ++block)
            effect->processReplacing(effect, in.data(), out.data(), kBlockFrames);
    }

    void feed(CSRVAudioPlugInVST2& effect)
    {
        effect.startProcess();
        feed(effect.getAeffect());
    }

    int blocks;
    std::array<std::vector<float>, 2> input;
    std::array<std::vector<float>, 2> output;
};

} // namespace controllertest
