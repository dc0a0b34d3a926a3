/*
 * Owns the parameters through a vector of unique_ptr and finds them by a linear scan over
 * identifiers. Pointers it answers stay valid across later adds, because reallocation moves only
 * the owning pointers. They stay valid until clear.
 */
#include "AAXParameterManager.h"

namespace mivoaax {

Parameter* ParameterManager::add(std::unique_ptr<Parameter> parameter)
{
    // Duplicates are refused, so the first match indexOf finds is the only one.
    if (parameter == nullptr || find(parameter->id()) != nullptr) {
        return nullptr;
    }
    parameters_.push_back(std::move(parameter));
    return parameters_.back().get();
}

Parameter* ParameterManager::find(std::string_view id) const
{
    const std::int32_t index = indexOf(id);
    return index < 0 ? nullptr : parameters_[static_cast<std::size_t>(index)].get();
}

Parameter* ParameterManager::at(std::int32_t index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return parameters_[static_cast<std::size_t>(index)].get();
}

std::int32_t ParameterManager::indexOf(std::string_view id) const
{
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i]->id() == id) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

} // namespace mivoaax
