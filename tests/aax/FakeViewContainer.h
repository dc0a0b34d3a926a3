// The fake host's view container: the window it offers an editor, the modifier keys it reports,
// and its answers to the editor's parameter mouse events, each recorded.
#pragma once

#include "IViewContainer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fakeaax {

// One parameter mouse event the editor offered the host.
struct ParameterMouseCall {
    std::string kind; // "down", "drag" or "up"
    std::string id;
    std::uint32_t modifiers;

    bool operator==(const ParameterMouseCall&) const = default;
};

class FakeViewContainer final : public mivoaax::IViewContainer {
public:
    FakeViewContainer(mivoaax::ViewContainerType type, void* window) : type_(type), window_(window) {}

    mivoaax::ViewContainerType GetType() override { return type_; }
    void* GetNativeWindow() override { return window_; }
    mivoaax::Result GetModifiers(std::uint32_t* modifiers) override;
    mivoaax::Result HandleParameterMouseDown(const char* id, std::uint32_t modifiers) override;
    mivoaax::Result HandleParameterMouseDrag(const char* id, std::uint32_t modifiers) override;
    mivoaax::Result HandleParameterMouseUp(const char* id, std::uint32_t modifiers) override;

    // The modifier bits GetModifiers reports (the host's own view of the keyboard).
    std::uint32_t heldModifiers = 0;
    // What the host answers every parameter mouse event: kSuccess takes it; the default refuses,
    // as a host that has nothing to do with a plain click.
    mivoaax::Result mouseAnswer = -1;
    // Every parameter mouse event, in order.
    std::vector<ParameterMouseCall> calls;

private:
    mivoaax::Result record(const char* kind, const char* id, std::uint32_t modifiers);

    mivoaax::ViewContainerType type_;
    void* window_;
};

} // namespace fakeaax
