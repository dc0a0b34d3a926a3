#pragma once

// The framework editor without a plug-in: a controller that records what the editor asks and
// answers set values, and an editor over it whose timer runs in a timer service the test gives,
// whose frame and background the test sets, and which records the values it is handed.

#include "CBitmap.h"
#include "CFrame.h"
#include "CSRVGuiEditor.h"
#include "CSRVMivoParamInfo.h"
#include "ISRVSDKController.h"
#include "ProductParameters.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace editortest {

class FakeController : public Sorvin::ISRVSDKController {
public:
    double getParameter(std::int32_t index) override
    {
        reads.push_back(index);
        if (onRead) {
            onRead(index);
        }
        const auto found = values.find(index);
        return found != values.end() ? found->second : 0.0;
    }
    void setParameter(std::int32_t index, double value) override { sets.emplace_back(index, value); }
    std::int32_t getParameterCount() override { return kProductParameterCount; }
    std::int32_t getFirstParameterIndex() override { return kValueIndexBase; }
    std::int32_t isConnected() override { return 1; }
    void releaseShared(std::shared_ptr<void>) override {}
    void refresh() override {}
    void sendTextMessage(const std::string& text) override
    {
        texts.push_back(text);
        if (onText) {
            onText(text);
        }
    }
    void exchangeStateDocument(PluginStateDocument& document) override
    {
        if (refuseDocuments) {
            throw std::runtime_error("refused");
        }
        documents.push_back(document);
    }
    // The array of `kind` from dataArrays, copied as the plug-in's controller does: a buffer
    // smaller than the array is replaced by one of its size. 0 for a kind without an array.
    std::int32_t getDataArray(std::int32_t kind, std::vector<float>& buffer) override
    {
        dataReads.push_back(kind);
        const auto found = dataArrays.find(kind);
        if (found == dataArrays.end() || found->second.empty()) {
            return 0;
        }
        if (buffer.size() < found->second.size()) {
            buffer.assign(found->second.size(), 0.0f);
        }
        std::copy(found->second.begin(), found->second.end(), buffer.begin());
        return static_cast<std::int32_t>(found->second.size());
    }
    std::int32_t passThrough(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    void beginEdit(std::int32_t tag) override { edits.push_back("begin " + std::to_string(tag)); }
    void endEdit(std::int32_t tag) override { edits.push_back("end " + std::to_string(tag)); }

    std::map<std::int32_t, double> values;
    std::map<std::int32_t, std::vector<float>> dataArrays; // by data kind
    std::function<void(std::int32_t)> onRead; // runs inside getParameter, before it answers
    std::function<void(const std::string&)> onText; // runs inside sendTextMessage (a reply)
    bool refuseDocuments = false;

    std::vector<std::int32_t> reads;
    std::vector<std::int32_t> dataReads;
    std::vector<std::pair<std::int32_t, double>> sets;
    std::vector<std::string> texts;
    std::vector<PluginStateDocument> documents;
    std::vector<std::string> edits;
};

class TestEditor : public CSRVGuiEditor {
public:
    explicit TestEditor(mivokit::ITimerService* timers = nullptr, std::int32_t valueCount = kEditorValueCount)
        : CSRVGuiEditor(nullptr, valueCount, std::make_unique<FakeController>()), timers_(timers)
    {
    }
    ~TestEditor() override
    {
        // The timer lives in the test's service, which the base's getTimerService no longer sees.
        getEditorTimer().stop();
        if (frame != nullptr) {
            frame->forget();
        }
    }

    FakeController& fake() { return static_cast<FakeController&>(*getController()); }
    mivokit::ITimerService* getTimerService() override { return timers_; }
    void setParameter(std::int32_t index, float value) override { shown.emplace_back(index, value); }
    void updateBackground() override {}
    int idles = 0;
    void idle() override
    {
        ++idles;
        CSRVGuiEditor::idle();
    }

    // Takes over the frame (its one reference) and the background (not owned).
    void show(mivokit::CFrame* shownFrame, mivokit::CBitmap* background)
    {
        frame = shownFrame;
        backgroundBitmap = background;
    }
    void takeParamInfo(std::unique_ptr<CSRVMivoParamInfo> info) { setParamInfo(std::move(info)); }

    std::vector<std::pair<std::int32_t, float>> shown;

private:
    mivokit::ITimerService* timers_;
};

} // namespace editortest
