/*
 * Implements the fake container's modifier report and its three parameter mouse handlers. All
 * three handlers go through record, which appends each event to calls in arrival order and answers
 * mouseAnswer, so a test sets heldModifiers and mouseAnswer first and reads calls afterwards.
 */
#include "FakeViewContainer.h"

namespace fakeaax {

mivoaax::Result FakeViewContainer::GetModifiers(std::uint32_t* modifiers)
{
    if (modifiers == nullptr) {
        return mivoaax::kErrorNullObject;
    }
    *modifiers = heldModifiers;
    return mivoaax::kSuccess;
}

mivoaax::Result FakeViewContainer::HandleParameterMouseDown(const char* id, std::uint32_t modifiers)
{
    return record("down", id, modifiers);
}

mivoaax::Result FakeViewContainer::HandleParameterMouseDrag(const char* id, std::uint32_t modifiers)
{
    return record("drag", id, modifiers);
}

mivoaax::Result FakeViewContainer::HandleParameterMouseUp(const char* id, std::uint32_t modifiers)
{
    return record("up", id, modifiers);
}

mivoaax::Result FakeViewContainer::record(const char* kind, const char* id, std::uint32_t modifiers)
{
    // A null id is logged as an empty string, so the std::string is never built from a null
    // pointer.
    calls.push_back({kind, id != nullptr ? id : "", modifiers});
    return mouseAnswer;
}

} // namespace fakeaax
