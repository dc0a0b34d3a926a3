// A fake AAX host for the tests: loads a plug-in library's shared object, calls its entry points,
// records the description and makes instance objects through the registered create procedures.
//
// No AAX host runs on this platform; this one drives the library the way a host would, in the
// order the library's entry points document, and records everything it is told.
#pragma once

#include "AAXEntryPoints.h"
#include "HostObject.h"
#include "RecordingDescription.h"
#include "RecordingHostServices.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fakeaax {

// The host's reference to one instance object; released when this goes.
class InstanceReference {
public:
    InstanceReference() = default;
    explicit InstanceReference(mivoaax::IHostObject* object) : object_(object) {}
    InstanceReference(InstanceReference&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    InstanceReference& operator=(InstanceReference&& other) noexcept;
    InstanceReference(const InstanceReference&) = delete;
    InstanceReference& operator=(const InstanceReference&) = delete;
    ~InstanceReference() { reset(); }

    // Gives the reference back (the object goes when it was the last).
    void reset();
    mivoaax::IHostObject* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    mivoaax::IHostObject* object_ = nullptr;
};

class FakeAaxHost {
public:
    // Loads the library and resolves its entry points. Throws std::runtime_error when the file does
    // not load, an entry point is missing, or the library answers another interface version.
    explicit FakeAaxHost(const std::string& libraryPath);
    // Shuts the library down when it was started, and unloads it when it says it can be unloaded
    // (a library with live instance objects stays loaded, as in a real host).
    ~FakeAaxHost();
    FakeAaxHost(const FakeAaxHost&) = delete;
    FakeAaxHost& operator=(const FakeAaxHost&) = delete;

    // ACFStartup, with the host's assertion service or without any services.
    mivoaax::Result startup(bool offerServices = true);
    mivoaax::Result shutdown();
    bool canUnloadNow() const;
    std::uint32_t interfaceVersion() const;

    // GetEffectDescriptions on a new recording collection that follows `script`; the record stays
    // until the next description. Assertion reports made meanwhile also go into its log.
    mivoaax::Result describe(HostScript script = {});
    const DescriptionRecord& description() const { return *description_; }
    const RecordingHostServices& services() const { return services_; }

    // A new instance object of `kind`, made with the procedure the last description registered for
    // it. Empty when none was registered or the procedure answered null.
    InstanceReference createInstance(mivoaax::ProcPtrKind kind);

private:
    void* library_ = nullptr;
    bool started_ = false;
    mivoaax::GetEffectDescriptionsFunction getEffectDescriptions_ = nullptr;
    mivoaax::StartupFunction startup_ = nullptr;
    mivoaax::ShutdownFunction shutdown_ = nullptr;
    mivoaax::CanUnloadNowFunction canUnloadNow_ = nullptr;
    mivoaax::GetSDKVersionFunction getSDKVersion_ = nullptr;
    RecordingHostServices services_;
    std::unique_ptr<DescriptionRecord> description_;
};

} // namespace fakeaax
