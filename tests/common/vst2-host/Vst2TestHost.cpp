/*
 * Implements the test host's callback, the effect wrapper and the library loader. The plug-in
 * calls the static answer through the pointer that callback() hands out. answer finds the one live
 * host through a file-level pointer, because the entry point calls before any AEffect exists.
 * respond then records the call under the mutex and takes its reply from the public answer fields.
 * Vst2Effect passes calls to the AEffect's dispatcher and processReplacing and builds the host's
 * buffers around them, while Vst2Library holds the dlopen handle the entry point is looked up in.
 */
#include "Vst2TestHost.h"

#include "VstLimits.h"
#include "VstOpcodes.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace mivotest {

namespace {

// Set by the constructor and cleared by the destructor; the callback carries no host pointer, so
// this is the only way answer reaches a host.
Vst2TestHost* currentHost = nullptr;

// Fill of fresh text buffers, and how many guard bytes follow them.
constexpr unsigned char kFillByte = 0xA5;
constexpr std::size_t kGuardBytes = 16;

} // namespace

Vst2TestHost::Vst2TestHost()
{
    // A second live host would overwrite the pointer and take the first one's calls, so
    // construction refuses it.
    if (currentHost != nullptr)
        throw std::logic_error("only one test host at a time");
    currentHost = this;
}

Vst2TestHost::~Vst2TestHost()
{
    // Calls that come after this get 0 and are not recorded.
    currentHost = nullptr;
}

std::vector<HostCall> Vst2TestHost::calls() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so a test can read it while the plug-in keeps calling from other threads.
    return calls_;
}

std::vector<HostCall> Vst2TestHost::calls(VstInt32 opcode) const
{
    // Filters a snapshot from calls(), so the lock is held only while copying.
    std::vector<HostCall> matching;
    for (const HostCall& call : calls())
        if (call.opcode == opcode)
            matching.push_back(call);
    return matching;
}

void Vst2TestHost::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

VstIntPtr Vst2TestHost::answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (currentHost == nullptr)
        return 0;
    // withEffect keeps only whether an AEffect came along, which is false for the entry point's
    // first call.
    HostCall call{effect != nullptr, opcode, index, value, opt, {}};
    // Only audioMasterCanDo carries text in ptr; for the string opcodes ptr is an output buffer
    // and is not read here.
    if (opcode == audioMasterCanDo && ptr != nullptr)
        call.text = static_cast<const char*>(ptr);
    return currentHost->respond(call, ptr);
}

VstIntPtr Vst2TestHost::respond(const HostCall& call, void* ptr)
{
    // Recording and answering under one lock keeps the record in call order and keeps timeAnswer_
    // from being rewritten while it is copied.
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    switch (call.opcode) {
    case audioMasterVersion:
        return versionAnswer;
    case audioMasterCanDo: {
        const auto found = canDoAnswers.find(call.text);
        return found == canDoAnswers.end() ? 0 : found->second;
    }
    case audioMasterGetVendorString:
    case audioMasterGetProductString: {
        const std::string& name = call.opcode == audioMasterGetVendorString ? vendorName : productName;
        // The name is cut to kVstMaxVendorStrLen characters and then terminated, so the plug-in's
        // buffer needs one byte more than that limit.
        const std::size_t length = std::min(name.size(), kVstMaxVendorStrLen);
        std::memcpy(ptr, name.data(), length);
        static_cast<char*>(ptr)[length] = '\0';
        return 1;
    }
    case audioMasterGetTime:
        if (!timeInfo)
            return 0;
        // The plug-in receives a pointer, so the answer is copied into a member that outlives this
        // call; the next audioMasterGetTime overwrites it.
        timeAnswer_ = *timeInfo;
        return reinterpret_cast<VstIntPtr>(&timeAnswer_);
    default:
        return 0;
    }
}

Vst2Effect::~Vst2Effect()
{
    // close() sets effect_ to null, so an effect the test already closed is not closed twice.
    if (effect_ != nullptr)
        close();
}

VstIntPtr Vst2Effect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

TextAnswer Vst2Effect::text(VstInt32 opcode, VstInt32 index, std::size_t limit, VstIntPtr value) const
{
    // Example: limit 8 gives 25 bytes, 9 for the text and its zero followed by 16 guard bytes, all
    // set to the fill byte.
    std::vector<char> buffer(limit + 1 + kGuardBytes, static_cast<char>(kFillByte));
    TextAnswer answer;
    answer.result = dispatch(opcode, index, value, buffer.data());
    // The zero is looked for only in the first limit + 1 bytes; when none is there, textEnd is
    // that bound, terminated is false and text holds all limit + 1 bytes.
    const auto textEnd = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(limit + 1), '\0');
    answer.terminated = textEnd != buffer.begin() + static_cast<std::ptrdiff_t>(limit + 1);
    answer.text.assign(buffer.begin(), textEnd);
    // A guard byte that no longer equals the fill byte means the effect wrote past limit + 1
    // bytes.
    answer.guardIntact = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(limit + 1), buffer.end(),
                                     [](char byte) { return static_cast<unsigned char>(byte) == kFillByte; });
    return answer;
}

std::vector<unsigned char> Vst2Effect::chunk(bool isPreset, const void** data) const
{
    void* bytes = nullptr;
    // The effect writes its own buffer's address into bytes and returns the size; the copy made
    // below is independent of that buffer.
    const VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &bytes);
    // The pointer is handed out even when the size is zero or negative.
    if (data != nullptr)
        *data = bytes;
    if (size <= 0 || bytes == nullptr)
        return {};
    const auto* first = static_cast<const unsigned char*>(bytes);
    return std::vector<unsigned char>(first, first + size);
}

VstIntPtr Vst2Effect::setChunk(const void* data, std::size_t byteSize, bool isPreset) const
{
    // The byte count goes in value and the data in ptr; the const_cast only matches the
    // dispatcher's signature.
    return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(byteSize), const_cast<void*>(data));
}

std::vector<std::vector<float>> Vst2Effect::process(const std::vector<std::vector<float>>& inputs,
                                                     std::size_t outputChannels) const
{
    // The frame count comes from the first input channel, so every other input channel must hold
    // at least that many samples.
    const std::size_t frames = inputs.empty() ? 0 : inputs.front().size();
    // Outputs start at zero, so channels the effect leaves alone come back silent.
    std::vector<std::vector<float>> outputs(outputChannels, std::vector<float>(frames, 0.0f));
    std::vector<float*> inputPointers;
    for (const std::vector<float>& channel : inputs)
        inputPointers.push_back(const_cast<float*>(channel.data()));
    std::vector<float*> outputPointers;
    for (std::vector<float>& channel : outputs)
        outputPointers.push_back(channel.data());
    effect_->processReplacing(effect_, inputPointers.data(), outputPointers.data(), static_cast<VstInt32>(frames));
    return outputs;
}

VstIntPtr Vst2Effect::close()
{
    const VstIntPtr result = dispatch(effClose);
    effect_ = nullptr;
    return result;
}

// RTLD_NOW resolves every symbol at load time, so a library with an undefined symbol fails here
// rather than at its first call.
Vst2Library::Vst2Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (handle_ == nullptr)
        throw std::runtime_error(dlerror());
}

Vst2Library::~Vst2Library()
{
    dlclose(handle_);
}

Vst2Library::Entry Vst2Library::entry(const char* name) const
{
    return reinterpret_cast<Entry>(symbol(name));
}

void* Vst2Library::symbol(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace mivotest
