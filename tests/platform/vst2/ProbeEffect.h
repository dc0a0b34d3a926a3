#pragma once

// An effect that answers every text with one long text, records what reaches its operations and
// can be told to throw from them: the dispatcher's limits, refusals and error handling show on it.

#include "AEffEditor.h"
#include "AudioEffectX.h"

#include <stdexcept>
#include <string>

class ProbeEffect : public AudioEffectX {
public:
    // 100 characters, each position's last digit, so that a cut shows where it fell.
    static std::string longText()
    {
        std::string text;
        for (int position = 0; position < 100; ++position)
            text += static_cast<char>('0' + position % 10);
        return text;
    }

    explicit ProbeEffect(audioMasterCallback audioMaster = nullptr, bool* deleted = nullptr)
        : AudioEffectX(audioMaster, 3, 4), deleted(deleted)
    {
    }
    ~ProbeEffect() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    int operationCalls = 0;       // operations reached that take a host pointer or text
    bool throwing = false;        // every recorded operation throws
    std::string programName;      // the last name setProgramName took
    std::string capability;       // the last text canDo took
    VstInt32 chunkSize = -1;      // the last size setChunk took

    void processReplacing(float** inputs, float** outputs, VstInt32 frames) noexcept override
    {
        ++processCalls;
        for (VstInt32 frame = 0; frame < frames; ++frame)
            outputs[0][frame] = inputs[0][frame];
    }
    int processCalls = 0;

    void setParameter(VstInt32, float) override { reached(); }
    float getParameter(VstInt32) override
    {
        reached();
        return 0.5f;
    }
    void setProgramName(const std::string& name) override
    {
        reached();
        programName = name;
    }
    std::string getProgramName() override { return answered(); }
    std::string getParameterLabel(VstInt32) override { return answered(); }
    std::string getParameterDisplay(VstInt32) override { return answered(); }
    std::string getParameterName(VstInt32) override { return answered(); }
    VstInt32 getChunk(void** data, bool) override
    {
        reached();
        *data = chunkBytes;
        return sizeof chunkBytes;
    }
    VstInt32 setChunk(const void*, VstInt32 byteSize, bool) override
    {
        reached();
        chunkSize = byteSize;
        return 0;
    }
    bool getProgramNameIndexed(VstInt32, VstInt32, std::string& name) override { return filled(name); }
    bool getEffectName(std::string& name) override { return filled(name); }
    bool getVendorString(std::string& text) override { return filled(text); }
    bool getProductString(std::string& text) override { return filled(text); }
    VstInt32 canDo(const std::string& text) override
    {
        reached();
        capability = text;
        return 1;
    }
    bool getParameterProperties(VstInt32, VstParameterProperties*) override { return reachedTrue(); }
    bool setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) override { return reachedTrue(); }
    bool getSpeakerArrangement(VstSpeakerArrangement**, VstSpeakerArrangement**) override { return reachedTrue(); }
    VstInt32 offlinePrepare(VstOfflineTask*, VstInt32) override { return reachedTrue() ? 1 : 0; }

    using AudioEffect::callHost;

private:
    void reached()
    {
        ++operationCalls;
        if (throwing)
            throw std::runtime_error("probe");
    }
    std::string answered()
    {
        reached();
        return longText();
    }
    bool reachedTrue()
    {
        reached();
        return true;
    }
    bool filled(std::string& text)
    {
        reached();
        text = longText();
        return true;
    }

    bool* deleted;
    char chunkBytes[4] = {1, 2, 3, 4};
};

// An editor with a fixed rectangle.
class RectEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    bool getRect(ERect** rect) override
    {
        *rect = &bounds;
        return true;
    }
    ERect bounds{0, 0, 300, 400};
};
