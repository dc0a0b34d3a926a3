#pragma once

// The framework effect as a product would put it together, over a test plug-in DSP object with
// the product's parameters and presets, with an editor that records what reaches it.

#include "CSRVAudioPlugInVST2.h"
#include "CSRVVST2PlugEditorMessage.h"
#include "ProductParameters.h"
#include "TestPlugInDSP.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class RecordingEditor : public CSRVVST2EditorInterface
{
public:
    using CSRVVST2EditorInterface::CSRVVST2EditorInterface;

    void markValueChanged(int index) override { marks.push_back(index); }
    void onPlugInText(const std::string& text) override { texts.push_back(text); }
    void onPlugInNotify(int first, int second) override { notifications.emplace_back(first, second); }
    void onStateDocument(const PluginStateDocument& document) override { documents.push_back(document); }

    std::vector<int> marks;
    std::vector<std::string> texts;
    std::vector<std::pair<int, int>> notifications;
    std::vector<PluginStateDocument> documents;
};

// A DSP algorithm object whose blocks copy their inputs to the outputs and report the value
// indices a test lists as changed.
class ReportingDSPObject : public TestDSPObject
{
public:
    void ProcessBlock(float** inputs, float** outputs, float*, float*, int frames, int* changedIndices,
                      int* changedCount) noexcept override
    {
        for (int channel = 0; channel < GetNumInputChannels(); ++channel)
        {
            std::copy(inputs[channel], inputs[channel] + frames, outputs[channel]);
        }
        if (changedIndices != nullptr && changedCount != nullptr)
        {
            std::copy(reported.begin(), reported.end(), changedIndices);
            *changedCount = static_cast<int>(reported.size());
        }
    }

    std::vector<int> reported;
};

class TestVST2Effect : public CSRVAudioPlugInVST2
{
public:
    explicit TestVST2Effect(audioMasterCallback audioMaster, std::unique_ptr<TestDSPObject> object = nullptr,
                            bool withEditor = true)
        : CSRVAudioPlugInVST2(audioMaster, 1, kProductParameterCount, 2, 2),
          sink(this),
          dsp(std::make_unique<TestPlugInDSP>(false, std::move(object)))
    {
        AttachDSPObject(dsp.get());
        BuildProgramList();
        programsAreChunks(true);
        if (withEditor)
        {
            SetOwnEditor(std::make_unique<RecordingEditor>(this));
        }
        dsp->SetEditorSink(&sink);
    }

    TestPlugInDSP& Dsp() { return *dsp; }
    RecordingEditor* Editor() { return static_cast<RecordingEditor*>(GetOwnEditor()); }
    CSRVVST2PlugEditorMessage& Sink() { return sink; }
    std::size_t ProcessListSize() const { return processChangedList.size(); }

private:
    CSRVVST2PlugEditorMessage sink;
    std::unique_ptr<TestPlugInDSP> dsp; // goes before the sink it sends to
};
