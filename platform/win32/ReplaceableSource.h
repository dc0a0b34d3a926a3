#pragma once

#include <atomic>

namespace win32
{
// A process-wide source of values that tests can replace: answers the standard function until a
// replacement is set, and again once it is removed. Lock-free; safe to read and replace from any
// thread.
template <class Value>
class ReplaceableSource
{
public:
    using Function = Value (*)();

    explicit constexpr ReplaceableSource(Function standard) : standard_(standard) {}

    Value operator()() const
    {
        const Function replacement = replacement_.load(std::memory_order_acquire);
        return replacement != nullptr ? replacement() : standard_();
    }

    // Sets replacement (nullptr: the standard function again); returns the previous replacement.
    Function replace(Function replacement)
    {
        return replacement_.exchange(replacement, std::memory_order_acq_rel);
    }

private:
    Function standard_;
    std::atomic<Function> replacement_{nullptr};
};
} // namespace win32
