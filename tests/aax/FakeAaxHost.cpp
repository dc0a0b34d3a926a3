/*
 * A fake AAX host that loads a plug-in library with dlopen and resolves its five entry points by
 * name. It checks the library's interface version at load time, then passes startup, shutdown and
 * the unload query straight through. describe replaces the description record, so the host
 * services log only what happens during that one GetEffectDescriptions call. createInstance makes
 * instances with the create procedures from the last description. Each InstanceReference owns one
 * reference and releases it when it is reset, reassigned or destroyed. The destructor shuts the
 * library down if it was started, and unloads it only when the library says it can be unloaded.
 */
#include "FakeAaxHost.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

namespace fakeaax {

InstanceReference& InstanceReference::operator=(InstanceReference&& other) noexcept
{
    // Without the self check, reset would release the very object that is about to be taken over.
    if (this != &other) {
        reset();
        object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
}

void InstanceReference::reset()
{
    // object_ is cleared before Release, so a second reset finds null and never releases the same
    // reference twice.
    if (mivoaax::IHostObject* object = std::exchange(object_, nullptr)) {
        object->Release();
    }
}

namespace {

template <class Function>
Function resolve(void* library, const char* name)
{
    // A missing symbol throws std::runtime_error naming the entry point, instead of leaving a null
    // function pointer.
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        throw std::runtime_error(std::string("the plug-in library has no entry point ") + name);
    }
    return reinterpret_cast<Function>(symbol);
}

} // namespace

FakeAaxHost::FakeAaxHost(const std::string& libraryPath) : description_(std::make_unique<DescriptionRecord>())
{
    // RTLD_NOW resolves all symbols at load time, so an unresolved symbol fails here rather than
    // in a later call.
    library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        // dlerror can return null, so an empty reason is used in that case.
        const char* error = dlerror();
        throw std::runtime_error("cannot load " + libraryPath + ": " + (error == nullptr ? "" : error));
    }
    // The destructor does not run when a constructor throws, so the library is closed here before
    // the exception is rethrown.
    try {
        getEffectDescriptions_ = resolve<mivoaax::GetEffectDescriptionsFunction>(library_, "GetEffectDescriptions");
        startup_ = resolve<mivoaax::StartupFunction>(library_, "ACFStartup");
        shutdown_ = resolve<mivoaax::ShutdownFunction>(library_, "ACFShutdown");
        canUnloadNow_ = resolve<mivoaax::CanUnloadNowFunction>(library_, "ACFCanUnloadNow");
        getSDKVersion_ = resolve<mivoaax::GetSDKVersionFunction>(library_, "ACFGetSDKVersion");
        if (getSDKVersion_() != mivoaax::kInterfaceVersion) {
            throw std::runtime_error("the plug-in library answers interface version " + std::to_string(getSDKVersion_()) +
                                     ", the host knows " + std::to_string(mivoaax::kInterfaceVersion));
        }
    } catch (...) {
        dlclose(library_);
        throw;
    }
}

FakeAaxHost::~FakeAaxHost()
{
    if (started_) {
        shutdown();
    }
    // While instance objects are alive the library stays loaded, because unloading would pull
    // their code from under them.
    if (canUnloadNow_()) {
        dlclose(library_);
    }
}

mivoaax::Result FakeAaxHost::startup(bool offerServices)
{
    // started_ is set even when startup fails, so the destructor still calls shutdown.
    started_ = true;
    return startup_(offerServices ? &services_ : nullptr);
}

mivoaax::Result FakeAaxHost::shutdown()
{
    started_ = false;
    return shutdown_();
}

bool FakeAaxHost::canUnloadNow() const
{
    return canUnloadNow_();
}

std::uint32_t FakeAaxHost::interfaceVersion() const
{
    return getSDKVersion_();
}

mivoaax::Result FakeAaxHost::describe(HostScript script)
{
    // Detaching from the old log first keeps the services from writing into a record that is about
    // to be destroyed.
    services_.attach(nullptr);
    description_ = std::make_unique<DescriptionRecord>(std::move(script));
    services_.attach(&description_->log());
    const mivoaax::Result result = getEffectDescriptions_(&description_->collection());
    // Assertion reports made after the description has finished are not logged in this record.
    services_.attach(nullptr);
    return result;
}

InstanceReference FakeAaxHost::createInstance(mivoaax::ProcPtrKind kind)
{
    // With no effect added, or no procedure for this kind, the reference comes back empty.
    const RecordingEffectDescriptor* effect = description_->addedEffect();
    mivoaax::CreateProcedure procedure = effect == nullptr ? nullptr : effect->procedure(kind);
    return InstanceReference(procedure == nullptr ? nullptr : procedure());
}

} // namespace fakeaax
