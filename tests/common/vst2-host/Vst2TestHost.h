#pragma once

// A VST 2.4 host for tests: the host callback with answers a test sets and a record of every call
// the plug-in makes, an effect driven through its AEffect as a host drives it (texts into
// guarded buffers, chunks, audio blocks, effClose), and a plug-in library opened with dlopen.

#include "AEffect.h"
#include "VstTimeInfo.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mivotest {

// One call of the plug-in to the host callback.
struct HostCall {
    bool withEffect = false; // the call carried an AEffect (false: the entry point's first call)
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    std::string text;        // the capability text of audioMasterCanDo
};

// The host side. One host at a time per process: the callback finds it without the effect,
// because the entry point calls before any effect exists. Calls may come from any thread.
class Vst2TestHost {
public:
    Vst2TestHost();
    ~Vst2TestHost();
    Vst2TestHost(const Vst2TestHost&) = delete;
    Vst2TestHost& operator=(const Vst2TestHost&) = delete;

    static audioMasterCallback callback() { return &answer; }

    // Answers; change them before the plug-in asks.
    VstIntPtr versionAnswer = 2400;                // audioMasterVersion
    std::map<std::string, VstIntPtr> canDoAnswers; // audioMasterCanDo; any other text: 0
    std::string vendorName = "Brannock";           // audioMasterGetVendorString
    std::string productName = "MivoHost";          // audioMasterGetProductString
    std::optional<VstTimeInfo> timeInfo;           // audioMasterGetTime; none: 0

    std::vector<HostCall> calls() const;
    std::vector<HostCall> calls(VstInt32 opcode) const;
    void clearCalls();

private:
    static VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr respond(const HostCall& call, void* ptr);

    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    VstTimeInfo timeAnswer_{}; // the record handed out; stays valid until the next call
};

// A text the effect wrote into a host buffer of limit + 1 bytes followed by guard bytes.
struct TextAnswer {
    VstIntPtr result = 0;
    std::string text;         // up to the first zero in the buffer
    bool terminated = false;  // a zero came within the limit + 1 bytes
    bool guardIntact = false; // no byte past them was written
};

// An effect as a host holds it. Closes it (effClose) when it goes, unless closed before.
class Vst2Effect {
public:
    explicit Vst2Effect(AEffect* effect) : effect_(effect) {}
    ~Vst2Effect();
    Vst2Effect(const Vst2Effect&) = delete;
    Vst2Effect& operator=(const Vst2Effect&) = delete;

    AEffect* get() const { return effect_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
    // opcode with a fresh buffer of limit + 1 bytes plus guard bytes, all of a fill byte.
    TextAnswer text(VstInt32 opcode, VstInt32 index, std::size_t limit, VstIntPtr value = 0) const;
    // effGetChunk: a copy of the effect's bytes; data (when given) receives the effect's pointer.
    std::vector<unsigned char> chunk(bool isPreset = false, const void** data = nullptr) const;
    VstIntPtr setChunk(const void* data, std::size_t byteSize, bool isPreset = false) const;
    // processReplacing over whole channels: outputs get as many channels of the inputs' length.
    std::vector<std::vector<float>> process(const std::vector<std::vector<float>>& inputs, std::size_t outputChannels) const;
    // effClose; the effect is gone afterwards.
    VstIntPtr close();

private:
    AEffect* effect_;
};

// A plug-in library opened with dlopen (RTLD_NOW | RTLD_LOCAL); closed when it goes.
class Vst2Library {
public:
    using Entry = AEffect* (*)(audioMasterCallback);

    // Throws std::runtime_error with the loader's text when the library does not load.
    explicit Vst2Library(const std::string& path);
    ~Vst2Library();
    Vst2Library(const Vst2Library&) = delete;
    Vst2Library& operator=(const Vst2Library&) = delete;

    // The exported function of that name, or null.
    Entry entry(const char* name = "VSTPluginMain") const;
    void* symbol(const char* name) const;

private:
    void* handle_;
};

} // namespace mivotest
