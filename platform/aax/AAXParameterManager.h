// The host parameters of one instance, in the order they were added.
#pragma once

#include "AAXParameter.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace mivoaax {

// Not thread-safe: filled during initialisation, then read and changed by the host's
// non-real-time threads in turn.
class ParameterManager {
public:
    // Adds the parameter and answers it; null (and nothing added) when its identifier is taken or
    // the parameter is null.
    Parameter* add(std::unique_ptr<Parameter> parameter);
    // The parameter of `id`, or null.
    Parameter* find(std::string_view id) const;
    // The index-th parameter in adding order, or null.
    Parameter* at(std::int32_t index) const;
    // The adding position of `id`, or -1.
    std::int32_t indexOf(std::string_view id) const;
    std::int32_t count() const { return static_cast<std::int32_t>(parameters_.size()); }
    void clear() { parameters_.clear(); }

private:
    std::vector<std::unique_ptr<Parameter>> parameters_;
};

} // namespace mivoaax
