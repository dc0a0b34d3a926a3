#include "PluginHost.h"

#include "Base64.h"
#include "HostProductNames.h"
#include "HostedEffect.h"
#include "IErrorBox.h"
#include "MivoHostProtocol.h"
#include "VstOpcodes.h"

#include <array>
#include <cstring>
#include <iostream>
#include <vector>

namespace StartupMessages {
const char* const kAnotherInstance = "Another instance of Mv6n Sonequal is already running...";
const char* const kCannotLoadPlugin = "Can not load the plugin file! \nThe application will close.";
const char* const kPluginCorrupted = "The plugin file is corrupted! \nThe application will close.";
const char* const kNotOurPlugin = "This in not a Mivo Sonqeual plugin!\nThe application will close.";
} // namespace StartupMessages

std::string cannotLoadPluginText(const std::string& reason)
{
    const std::string text = StartupMessages::kCannotLoadPlugin;
    if (reason.empty()) {
        return text;
    }
    const std::size_t lineEnd = text.find('\n');
    return text.substr(0, lineEnd + 1) + reason + "\n" + text.substr(lineEnd + 1);
}

namespace {

using PluginEntry = AEffect* (*)(audioMasterCallback);

// The identity texts are fetched into buffers of this size, zero-filled first.
constexpr std::size_t kIdentityBufferBytes = 256;

using IdentityBuffer = std::array<char, kIdentityBufferBytes>;

// The text in buffer up to its first zero, or the whole buffer when the plug-in wrote no zero.
std::string textWithin(const IdentityBuffer& buffer)
{
    return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

bool isOurPlugIn(AEffect* effect)
{
    IdentityBuffer name{};
    IdentityBuffer vendor{};
    IdentityBuffer product{};
    dispatchEffect(effect, effGetEffectName, 0, 0, name.data());
    dispatchEffect(effect, effGetVendorString, 0, 0, vendor.data());
    dispatchEffect(effect, effGetProductString, 0, 0, product.data());
    char capability[sizeof(PlugInIdentityCapability)];
    std::memcpy(capability, PlugInIdentityCapability, sizeof(capability));
    const VstIntPtr canDo = dispatchEffect(effect, effCanDo, 0, 0, capability);
    return canDo == 1 && textWithin(name) == MivoProductName && textWithin(vendor) == MivoMakerName;
}

} // namespace

PluginHost::PluginHost(IErrorBox* errorBox, PluginHostOptions options)
    : errorBox_(errorBox), options_(std::move(options))
{
}

PluginHost::~PluginHost()
{
    shutdown();
}

int PluginHost::refuse(const std::string& text)
{
    if (errorBox_ != nullptr) {
        errorBox_->showErrorBox(kProductName, text);
    }
    unloadLibrary();
    instanceLock_.release();
    return kStartupFailedExitCode;
}

void PluginHost::unloadLibrary()
{
    if (library_ != nullptr) {
        options_.libraryCalls.close(library_);
        library_ = nullptr;
    }
}

int PluginHost::start()
{
    if (effect_ != nullptr) {
        return 0;
    }
    // A lock that cannot be made at all (no writable folder) does not keep the program from
    // running: it only cannot tell a second instance apart.
    if (instanceLock_.acquire(options_.lockFolder) == SingleInstanceLock::Result::HeldElsewhere) {
        return refuse(StartupMessages::kAnotherInstance);
    }

    // A file that does not hold every part its ELF headers name (an interrupted copy) is never
    // handed to the loader: it maps past the file's end and the first touch there ends the program.
    // Nor is one built for another machine, which the loader refuses with a false reason.
    const std::string& path = options_.libraryPath;
    std::string reason;
    if (path.empty()) {
        reason = "the program's own folder cannot be read";
    }
    else if (const std::string damage = options_.libraryCalls.check ? options_.libraryCalls.check(path) : "";
             !damage.empty()) {
        reason = path + ": " + damage;  // named as the loader names its own reasons
    }
    else {
        library_ = options_.libraryCalls.open(path);
        if (library_ == nullptr && options_.libraryCalls.lastError) {
            reason = options_.libraryCalls.lastError();
        }
    }
    if (library_ == nullptr) {
        // The reason (a cut file, a file of another machine, a library it needs missing, a symbol
        // unresolved) on a line of its own, and on standard error where it outlives the box.
        if (!reason.empty()) {
            std::cerr << "MivoHost: cannot load " << kPluginLibraryFileName << ": " << reason << '\n';
        }
        return refuse(cannotLoadPluginText(reason));
    }
    void* entry = options_.libraryCalls.symbol(library_, "VSTPluginMain");
    if (entry == nullptr) {
        entry = options_.libraryCalls.symbol(library_, "main");
    }
    AEffect* effect = entry == nullptr ? nullptr : reinterpret_cast<PluginEntry>(entry)(&hostCallback);
    // A record without the magic number, a dispatcher or processReplacing is no effect this host
    // can drive.
    if (effect == nullptr || effect->magic != kEffectMagic || effect->dispatcher == nullptr ||
        effect->processReplacing == nullptr) {
        return refuse(StartupMessages::kPluginCorrupted);
    }
    if (!isOurPlugIn(effect)) {
        // The effect's memory belongs to the plug-in library: it is dropped without another call.
        return refuse(StartupMessages::kNotOurPlugin);
    }

    settings_ = std::make_unique<HostSettings>(options_.fileCalls);
    settings_->loadSettings();

    effect_ = effect;
    stateStored_ = false;
    dispatchEffect(effect_, effOpen);
    dispatchEffect(effect_, effSetSampleRate, 0, 0, nullptr, kStartupSampleRate);
    dispatchEffect(effect_, effSetBlockSize, 0, kStartupBlockSize);
    // Sent on every start, also empty: the plug-in keeps its defaults for a chunk it cannot use.
    std::vector<unsigned char> state = DecodeBase64(settings_->plugState);
    unsigned char none = 0;
    dispatchEffect(effect_, effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.empty() ? &none : state.data());
    return 0;
}

void PluginHost::storeState()
{
    if (effect_ == nullptr || stateStored_) {
        return;
    }
    void* data = nullptr;
    const VstIntPtr size = dispatchEffect(effect_, effGetChunk, 0, 0, &data);
    // The chunk stays the plug-in's: it is read here and never freed.
    settings_->plugState =
        size > 0 && data != nullptr ? EncodeBase64(static_cast<const unsigned char*>(data), static_cast<std::size_t>(size))
                                    : std::string();
    stateStored_ = true;
}

void PluginHost::closeEffect()
{
    if (effect_ == nullptr) {
        return;
    }
    storeState();
    dispatchEffect(effect_, effClose);
    effect_ = nullptr;
}

void PluginHost::shutdown()
{
    if (settings_ == nullptr) {
        return;
    }
    closeEffect();
    settings_->saveSettings();
    settings_.reset();
    unloadLibrary();
    instanceLock_.release();
}
