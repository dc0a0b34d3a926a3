// Intrusive reference counting for the kit's shared objects: views, bitmaps and fonts.
#pragma once

#include <cassert>
#include <cstdint>
#include <utility>

namespace mivokit {

// A new object holds one reference, owned by whoever made it. remember() adds a reference,
// forget() gives one back and deletes the object when it gave back the last. Objects must be made
// with new. The count is readable, so that an owner can release an object completely (forget as
// many times as the count says) whatever else still holds it.
// GUI thread only: the count is a plain integer.
class ReferenceCounted {
public:
    ReferenceCounted() noexcept = default;
    // A copy is a new object with its own single reference.
    ReferenceCounted(const ReferenceCounted&) noexcept {}
    // Assigning an object's contents leaves the holders of either object unchanged.
    ReferenceCounted& operator=(const ReferenceCounted&) noexcept { return *this; }
    virtual ~ReferenceCounted() = default;

    void remember() noexcept { ++referenceCount_; }

    void forget() noexcept
    {
        assert(referenceCount_ > 0);
        if (--referenceCount_ == 0) {
            delete this;
        }
    }

    std::int32_t getReferenceCount() const noexcept { return referenceCount_; }

private:
    std::int32_t referenceCount_ = 1;
};

// Holds one reference to a ReferenceCounted object for as long as it lives.
template <class T>
class SharedPointer {
public:
    SharedPointer() noexcept = default;
    // Shares `object`: adds a reference of its own (the caller keeps its reference).
    explicit SharedPointer(T* object) noexcept : object_(object)
    {
        if (object_) {
            object_->remember();
        }
    }
    SharedPointer(const SharedPointer& other) noexcept : SharedPointer(other.object_) {}
    SharedPointer(SharedPointer&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~SharedPointer() { reset(); }

    SharedPointer& operator=(SharedPointer other) noexcept
    {
        T* previous = object_;
        object_ = other.object_;
        other.object_ = previous;
        return *this;
    }

    // Takes over the reference the caller holds (typically that of `new`) without adding one.
    static SharedPointer adopt(T* object) noexcept
    {
        SharedPointer pointer;
        pointer.object_ = object;
        return pointer;
    }

    void reset() noexcept
    {
        if (T* previous = object_) {
            object_ = nullptr;
            previous->forget();
        }
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// A new object of type T held by the returned pointer alone.
template <class T, class... Args>
SharedPointer<T> makeOwned(Args&&... args)
{
    return SharedPointer<T>::adopt(new T(std::forward<Args>(args)...));
}

} // namespace mivokit
