#pragma once

#include "PluginStateDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Sorvin
{

// The editor's only road to the plug-in, one implementation per plug-in format. Values are
// normalised (0 to 1) for parameters; status values come as the plug-in holds them. Everything
// the plug-in answers to a text or a document reaches the editor before the call returns.
//
// The editor that owns the controller deletes it; the controller owns nothing.
// GUI thread only.
class ISRVSDKController
{
public:
    virtual ~ISRVSDKController() = default;

    // The value of a parameter or status value index, widened from the plug-in's float.
    virtual double getParameter(std::int32_t index) = 0;
    // Sets a parameter (normalised) as the user's change: the plug-in also reports it to its host.
    virtual void setParameter(std::int32_t index, double value) = 0;
    // The plug-in's parameter count (8) and first parameter index (0 in the VST 2.4 build, 1 in
    // the AAX build); parameters are the indices first to first + count - 1.
    virtual std::int32_t getParameterCount() = 0;
    virtual std::int32_t getFirstParameterIndex() = 0;
    // Answers 1; nothing calls it.
    virtual std::int32_t isConnected() = 0;
    // Lets go of the pointer; nothing calls it.
    virtual void releaseShared(std::shared_ptr<void> object) = 0;
    // Does nothing; nothing calls it.
    virtual void refresh() = 0;
    // A text message to the plug-in (the keys and replies: EditorMessageKeys.h). A reply, which
    // may be empty, reaches the editor's onPlugInText before the call returns; requests that
    // select or save a preset, and malformed requests, get none.
    virtual void sendTextMessage(const std::string& text) = 0;
    // Applies the document's parameters; a non-empty answer goes to the editor's onStateDocument.
    // May throw when the document cannot be applied.
    virtual void exchangeStateDocument(PluginStateDocument& document) = 0;
    // Copies the plug-in's float array of a kind (0 and 1: the source and processed radar
    // histories, 360 floats when a slot was completed since the last read; 2 and 3: the analysis
    // and correction summaries, 19 floats) into buffer and answers how many floats it copied.
    // buffer.size() is the capacity: a buffer smaller than the count is replaced by a fresh one
    // of exactly the count; a larger one keeps its size and storage,
    // and only its first count floats are written. 0, the buffer as it was, when the plug-in has
    // no such array.
    virtual std::int32_t getDataArray(std::int32_t kind, std::vector<float>& buffer) = 0;
    // Passes the three arguments to the plug-in DSP object's reserved query; nothing calls it.
    virtual std::int32_t passThrough(std::int32_t first, std::int32_t second, std::int32_t third) = 0;
    // A gesture on the control of a parameter starts and ends.
    virtual void beginEdit(std::int32_t tag) = 0;
    virtual void endEdit(std::int32_t tag) = 0;
};

} // namespace Sorvin
