#pragma once

// A test-only AAX effect over a test plug-in DSP object: the framework part of the AAX effect with
// what a product adds (a DSP object with status values, an editor sink, EffectInit's steps), so
// that the effect's parameters, chunks and notifications can be driven through the fake host.

#include "CSRVAudioPlugInAAX.h"
#include "TestPlugInDSP.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace aaxtest {

// The product's parameters and table (ids 1 to 8 in the AAX build) with status values 10 to 23
// the way a product answers them: stored as given, and scripted consequences that list further
// changed indices. Every SetParameter is recorded. Blocks are counted, and Process lists what a
// test scripts (processListing), as a product lists the status values a block changed. The DSP
// algorithm object is a test object unless the test hands in another (the correction object).
class StatusPlugInDSP : public TestPlugInDSP {
public:
    static constexpr int kFirstStatus = 10;
    static constexpr int kLastStatus = 23;

    explicit StatusPlugInDSP(std::unique_ptr<CSRVDSPAlgInterface> object = nullptr)
        : TestPlugInDSP(false, std::move(object))
    {
        // Away from every rate a host in these tests answers, to see which rate arrives.
        SetSampleRate(22050.0);
    }

    static bool isStatus(int index) { return index >= kFirstStatus && index <= kLastStatus; }

    float GetParameter(int index) override
    {
        if (isStatus(index)) {
            const auto found = status.find(index);
            return found == status.end() ? 0.0f : found->second;
        }
        return TestPlugInDSP::GetParameter(index);
    }

    void SetParameter(int index, float normalised, int* changedIndices, int* changedCount) override
    {
        setCalls.emplace_back(index, normalised);
        TestPlugInDSP::SetParameter(index, normalised, changedIndices, changedCount);
        if (isStatus(index)) {
            status[index] = normalised;
        }
        const auto reaction = consequences.find(index);
        if (reaction == consequences.end()) {
            return;
        }
        for (const auto& [listed, value] : reaction->second) {
            if (isStatus(listed)) {
                status[listed] = value;
            } else {
                TestPlugInDSP::SetParameter(listed, value, nullptr, nullptr);
            }
            if (changedIndices != nullptr && changedCount != nullptr) {
                changedIndices[(*changedCount)++] = listed;
            }
        }
    }

    void GetExtraValues(std::vector<int>& indices, int& kind) override
    {
        indices = extraIndices;
        kind = extraKind;
    }

    const unsigned char* GetDSPChunk(int& size) override
    {
        size = static_cast<int>(dspChunk.size());
        return dspChunk.data();
    }

    void SetDSPChunk(const unsigned char* bytes, int size) override
    {
        takenDSPChunks.emplace_back(bytes, bytes + size);
    }

    int ReservedQuery3() override
    {
        ++reservedQuery3Calls;
        return 0;
    }

    void Process(float** inputs, float** outputs, int frames, int* changedIndices, int* changedCount) noexcept override
    {
        ++blocks;
        TestPlugInDSP::Process(inputs, outputs, frames, changedIndices, changedCount);
        if (changedIndices != nullptr && changedCount != nullptr) {
            for (const int index : processListing) {
                changedIndices[(*changedCount)++] = index;
            }
        }
    }

    void SetTempo(double beatsPerMinute) override
    {
        tempoBpm = beatsPerMinute;
        TestPlugInDSP::SetTempo(beatsPerMinute);
    }

    bool SetTransportPlaying(bool playing) override
    {
        ++transportCalls;
        return TestPlugInDSP::SetTransportPlaying(playing);
    }

    std::map<int, float> status;
    // index -> the (index, value) pairs a SetParameter of it changes and lists, in order.
    std::map<int, std::vector<std::pair<int, float>>> consequences;
    std::vector<std::pair<int, float>> setCalls;
    std::vector<int> extraIndices;
    int extraKind = 0;
    std::array<unsigned char, 2> dspChunk{4, 1};
    std::vector<std::vector<unsigned char>> takenDSPChunks;
    int reservedQuery3Calls = 0;
    std::atomic<int> blocks{0};
    std::vector<int> processListing;
    double tempoBpm = 0.0;
    int transportCalls = 0;
};

// The sink of the effect: texts for the editor and value changes are recorded; every other text
// goes to the effect, as the AAX sink passes them on.
class RecordingAAXSink : public ISRVAAXEditorSink {
public:
    explicit RecordingAAXSink(CSRVAudioPlugInAAX& effect) : effect_(effect) {}
    virtual ~RecordingAAXSink() = default;

    void SendText(const std::string& text) override
    {
        texts.push_back(text);
        if (text.find("DSP2GUIString") == std::string::npos) {
            effect_.OnPlugInText(text);
        }
    }
    void ParameterChanged(int index, float normalised) override { parameterChanges.emplace_back(index, normalised); }
    void Notify(int, int) override {}
    void SendStateDocument(const PluginStateDocument&, bool) override {}
    void SetEditor(CSRVGuiEditor* attached) override { editor = attached; }
    void DeliverPending() override {}

    std::vector<std::string> texts;
    std::vector<std::pair<int, float>> parameterChanges;
    CSRVGuiEditor* editor = nullptr;

private:
    CSRVAudioPlugInAAX& effect_;
};

// EffectInit takes the steps every product takes: the Master Bypass, one float parameter per
// parameter of the DSP object, the host's rate and channels.
class TestPlugInAAX : public CSRVAudioPlugInAAX {
public:
    TestPlugInAAX() { AttachDSPObject(&dsp_, &sink_); }
    explicit TestPlugInAAX(std::unique_ptr<CSRVDSPAlgInterface> object) : dsp_(std::move(object))
    {
        AttachDSPObject(&dsp_, &sink_);
    }

    StatusPlugInDSP& dsp() { return dsp_; }
    RecordingAAXSink& sink() { return sink_; }
    PlugInInfoRecord startupRecord(std::int32_t instanceCount) const { return MakePlugInInfoRecord(instanceCount); }
    // The framework's own EffectInit, which the product's replaces.
    mivoaax::Result frameworkEffectInit() { return CSRVAudioPlugInAAX::EffectInit(); }

protected:
    ~TestPlugInAAX() override = default;

    mivoaax::Result EffectInit() override
    {
        AddMasterBypassParameter();
        AddParameterFloats();
        ApplyHostSampleRate();
        ApplyHostChannels();
        return mivoaax::kSuccess;
    }

private:
    StatusPlugInDSP dsp_;
    RecordingAAXSink sink_{*this};
};

} // namespace aaxtest
