/*
 * Test double for the editor message interface. Each override appends its arguments to a public
 * vector in call order. clear() empties all four vectors, so a test can look at only what a later
 * step sent.
 */
#pragma once

#include "ISRVPlugEditorMessage.h"

#include <string>
#include <utility>
#include <vector>

// A message sink that keeps everything the plug-in DSP object sends, in order.
class RecordingSink : public ISRVPlugEditorMessage
{
public:
    struct SentDocument
    {
        PluginStateDocument document; // a copy as it was when sent
        bool toBinding;

        std::string action() const { return document.get<std::string>("PluginState.PluginInfo.Action", "<none>"); }
    };

    void SendText(const std::string& text) override { texts.push_back(text); }
    void ParameterChanged(int index, float normalised) override { parameterChanges.emplace_back(index, normalised); }
    void Notify(int first, int second) override { notifications.emplace_back(first, second); }
    void SendStateDocument(const PluginStateDocument& document, bool toBinding) override
    {
        documents.push_back({document, toBinding});
    }

    void clear()
    {
        texts.clear();
        parameterChanges.clear();
        notifications.clear();
        documents.clear();
    }

    std::vector<std::string> texts;
    std::vector<std::pair<int, float>> parameterChanges;
    std::vector<std::pair<int, int>> notifications;
    std::vector<SentDocument> documents;
};
