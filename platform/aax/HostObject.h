// The objects a plug-in library makes for each instance on the host's request: reference counted,
// and counted while they live so that the library knows when it may be unloaded.
#pragma once

#include <atomic>
#include <cstdint>

namespace mivoaax {

// What the host sees of every instance object. A new object holds one reference, the host's.
// AddRef adds one; Release gives one back and deletes the object when it was the last. Both
// return the references left and may be called from any thread.
class IHostObject {
public:
    virtual std::uint32_t AddRef() noexcept = 0;
    virtual std::uint32_t Release() noexcept = 0;

protected:
    virtual ~IHostObject() = default;
};

// The kinds of instance object a library offers, one create procedure each.
enum class ProcPtrKind : std::int32_t {
    EffectParameters = 0, // parameters, chunks and the link to the render procedures
    EffectGUI = 1,        // the editor
    HostProcessor = 3,    // the offline (AudioSuite) processor
};

// A create procedure: makes one instance object, or answers null when it cannot. The object
// implements the interface of its kind (IEffectParameters, IEffectGUI or IHostProcessor), which
// the host reaches with a static_cast from IHostObject. It throws nothing.
using CreateProcedure = IHostObject* (*)() noexcept;

// Number of instance objects of this library alive now. Any thread.
std::int32_t liveHostObjectCount() noexcept;

namespace detail {
void hostObjectCreated() noexcept;
void hostObjectDestroyed() noexcept;
} // namespace detail

// The reference count and the live count for one instance interface. Objects are made with new
// (through createHostObject) and deleted only by their last Release.
template <class Interface>
class HostObject : public Interface {
public:
    HostObject() noexcept { detail::hostObjectCreated(); }
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    std::uint32_t AddRef() noexcept override
    {
        return references_.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    std::uint32_t Release() noexcept override
    {
        // acq_rel: every write made through another reference happens before the deletion.
        const std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    ~HostObject() override { detail::hostObjectDestroyed(); }

private:
    std::atomic<std::uint32_t> references_{1};
};

// The body of a create procedure: a new Object with the host's reference, or null when its
// construction throws (the memory is freed and the exception stays inside the library).
template <class Object>
IHostObject* createHostObject() noexcept
{
    try {
        return new Object();
    } catch (...) {
        return nullptr;
    }
}

} // namespace mivoaax
