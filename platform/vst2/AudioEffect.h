// The base of a VST 2.4 effect: owns the AEffect record the host holds, turns the host's calls
// on that record into virtual operations, and calls the host back.
//
// Texts: the text operations hand their text back as std::string; the dispatcher copies it into
// the host's buffer cut to the opcode's limit (VstLimits.h) with a terminating zero, and reads a
// host's text no further than its limit. An opcode that needs a pointer answers 0 and calls
// nothing when the host passes null (dispatchEffectClass, the host's way in, checks that once for
// every opcode; the operations may take their pointers as valid).
//
// Errors: nothing thrown by an operation crosses into the host; the dispatcher then answers 0,
// setParameter does nothing, getParameter answers 0.
//
// Threads: processReplacing runs on the host's audio thread, everything else on its other
// threads. The current program is atomic because the host's GUI thread sets it while the audio
// thread reads it; the rest is left to the derived effect.
//
// Lifetime: the host ends the effect with effClose, on which the dispatcher calls close() and
// deletes it. The effect does not own its editor: whoever sets one removes it before deleting it.
#pragma once

#include "AEffect.h"

#include <atomic>
#include <string>

class AEffEditor;

class AudioEffect {
public:
    // audioMaster may be null: every call to the host then answers 0. The record starts with the
    // given counts, one input and two outputs, effFlagsCanReplacing, version 1, ioRatio 1.0; the
    // sample rate is 44100 Hz and the block size 1024 frames.
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The record to hand to the host; valid until effClose.
    AEffect* getAeffect() { return &cEffect; }

    // The functions the record carries: each finds the effect through AEffect::object.
    static VstIntPtr dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                         float opt) noexcept;
    // Does nothing for a block without frames or without channel arrays.
    static void processClassReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) noexcept;
    static void setParameterClass(AEffect* e, VstInt32 index, float value) noexcept;
    static float getParameterClass(AEffect* e, VstInt32 index) noexcept;

    // The opcodes of VstOpcodes.h up to effSetChunk; 0 for any other.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float sampleRateHz) { sampleRate = sampleRateHz; }
    virtual void setBlockSize(VstInt32 blockSizeFrames) { blockSize = blockSizeFrames; }
    virtual float getSampleRate() const { return sampleRate; }
    virtual VstInt32 getBlockSize() const { return blockSize; }

    // One audio block on the audio thread: inputs and outputs hold numInputs / numOutputs channel
    // pointers of sampleFrames (> 0) samples. Allocates nothing.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept = 0;

    // Parameters as normalised values, 0 to 1. Here: nothing, and 0.
    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);
    // setParameter, then audioMasterAutomate so that the host records the change.
    virtual void setParameterAutomated(VstInt32 index, float value);

    virtual VstInt32 getProgram() { return curProgram.load(); }
    // Here: the current program becomes program, whatever its range.
    virtual void setProgram(VstInt32 program) { curProgram.store(program); }
    virtual void setProgramName(const std::string& /*name*/) {}
    virtual std::string getProgramName() { return std::string(); }
    virtual std::string getParameterLabel(VstInt32 /*index*/) { return std::string(); }
    virtual std::string getParameterDisplay(VstInt32 /*index*/) { return std::string(); }
    virtual std::string getParameterName(VstInt32 /*index*/) { return std::string(); }

    // Chunks (effFlagsProgramChunks): getChunk sets *data to a buffer the effect owns and answers
    // its size in bytes; setChunk takes byteSize bytes at data. isPreset: one program, else the
    // bank. Here: nothing, 0.
    virtual VstInt32 getChunk(void** data, bool isPreset);
    virtual VstInt32 setChunk(const void* data, VstInt32 byteSize, bool isPreset);

    // Set-up of the record.
    virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void setInitialDelay(VstInt32 delayFrames) { cEffect.initialDelay = delayFrames; }
    virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    // The editor opcodes go to editor (not owned; null removes it); effFlagsHasEditor follows.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    // The host's interface version (audioMasterVersion); 0 without a host or from an old one.
    virtual VstInt32 getMasterVersion();

protected:
    // The number of programs, in the effect and in the record.
    void setNumPrograms(VstInt32 programs);
    // Calls the host; 0 without a host callback.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    audioMasterCallback audioMaster; // the host callback, or null
    AEffEditor* editor = nullptr;    // not owned
    float sampleRate = 44100.0f;     // Hz
    VstInt32 blockSize = 1024;       // largest block in sample frames
    VstInt32 numPrograms;
    VstInt32 numParams;
    std::atomic<VstInt32> curProgram{0}; // set on the GUI thread, read on the audio thread
    AEffect cEffect{};

private:
    void setFlag(VstInt32 flag, bool state);
    VstIntPtr dispatchEditor(VstInt32 opcode, void* ptr);
};
