// MivoHost's start-up and shutdown around the hosted plug-in: one instance, the plug-in library
// loaded and checked to be the product's own (the identity handshake), the settings loaded, the
// effect opened with its start-up values and its stored state, and at the end the state stored,
// the effect closed, the settings saved and the library unloaded.
//
// The windows are not part of this: the program creates its main window and the job core
// (AppCore) between start() and shutdown(), and must have closed and destroyed the core before
// shutdown() (the core's threads drive the effect).
//
// Threads: GUI (main) thread only.
#pragma once

#include "HostFileCalls.h"
#include "HostSettings.h"
#include "PluginLibrary.h"
#include "SingleInstanceLock.h"

#include "AEffect.h"

#include <memory>
#include <string>

class IErrorBox;

// The fatal start-up texts, shown with the caption kProductName.
namespace StartupMessages {
extern const char* const kAnotherInstance;    // another MivoHost runs
extern const char* const kCannotLoadPlugin;   // the library does not load
extern const char* const kPluginCorrupted;    // no entry point, or it made no effect
extern const char* const kNotOurPlugin;       // the identity check failed
} // namespace StartupMessages

// kCannotLoadPlugin with the loader's reason on a line of its own after the first (as it is when
// reason is empty).
std::string cannotLoadPluginText(const std::string& reason);

// The exit code of a refused start.
inline constexpr int kStartupFailedExitCode = -1;

// The rate and block size the effect is opened with (each job sets its own).
inline constexpr float kStartupSampleRate = 48000.0f;
inline constexpr VstIntPtr kStartupBlockSize = 512;

struct PluginHostOptions
{
    std::string libraryPath = pluginLibraryPath();
    std::string lockFolder = instanceLockFolder();
    PluginLibraryCalls libraryCalls;
    HostFileCalls fileCalls;  // the settings file's
};

class PluginHost
{
public:
    // errorBox shows the fatal start-up messages (may be null: nothing shown).
    explicit PluginHost(IErrorBox* errorBox, PluginHostOptions options = {});
    // shutdown().
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Start-up, in this order: the instance lock; the library checked to be a shared object built
    // for this machine that holds every part its ELF headers name (PluginLibraryCalls::check: a
    // file built for another machine or damaged is refused with its path and cause, never loaded)
    // and loaded by its absolute path; its
    // entry point ("VSTPluginMain", else "main") called with hostCallback; the identity check
    // (effect name "Mv6n Sonequal" and vendor "Brannock" fetched into zero-filled 256-byte buffers
    // and compared within them, effCanDo of PlugInIdentityCapability exactly 1); HostSettings made
    // and loaded; effOpen, effSetSampleRate 48000, effSetBlockSize 512; effSetChunk (bank) with the
    // Base64-decoded PlugState, also with 0 bytes.
    // 0 when the effect is open; kStartupFailedExitCode after a refusal, whose message has been
    // shown (the library is unloaded again; a refused effect is dropped without another call).
    int start();

    // The effect (null before start() succeeded and after shutdown()), and the settings.
    AEffect* effect() const { return effect_; }
    HostSettings* settings() { return settings_.get(); }

    // The effect's state now: effGetChunk (bank) → Base64 → PlugState. Once: later calls, and
    // closeEffect(), keep what was stored. Nothing when the effect is not open.
    void storeState();
    // storeState() unless it ran, then effClose; the effect pointer is cleared (the plug-in deletes
    // itself in effClose). The settings are kept for shutdown(). Nothing when the effect is not open.
    // A window that hosts the plug-in's editor stores the state, sends effEditClose, then calls this.
    void closeEffect();

    // Shutdown, once the job core is closed and gone: closeEffect(); settings saved; settings
    // freed; library unloaded; instance lock released. Nothing when start() did not succeed or
    // shutdown() ran already.
    void shutdown();

private:
    int refuse(const std::string& text);
    void unloadLibrary();

    IErrorBox* errorBox_;
    PluginHostOptions options_;
    SingleInstanceLock instanceLock_;
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    bool stateStored_ = false;
    std::unique_ptr<HostSettings> settings_;
};
