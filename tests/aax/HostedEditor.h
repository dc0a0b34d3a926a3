// The fake host's side of one editor object: the calls a host makes to show it in a window of its
// own and to take it down again, in the host's order.
#pragma once

#include "FakeAaxHost.h"
#include "IEffectGUI.h"

namespace mivoaax {
class IEffectParameters;
class IViewContainer;
} // namespace mivoaax

namespace fakeaax {

class HostedEditor {
public:
    // Takes the host's reference to an editor object (empty references are refused with
    // std::invalid_argument) and initialises it with the instance's effect and the container.
    HostedEditor(InstanceReference editor, mivoaax::IEffectParameters& effect, mivoaax::IViewContainer& container);
    // Closes the view when it is open, uninitialises the object and gives the reference back.
    ~HostedEditor();
    HostedEditor(const HostedEditor&) = delete;
    HostedEditor& operator=(const HostedEditor&) = delete;

    mivoaax::IEffectGUI& gui() const { return *gui_; }
    // CreateViewContents, then CreateViewContainer: the editor shows in the container's window.
    // The first failing call's result.
    mivoaax::Result open();
    // DeleteViewContainer.
    mivoaax::Result close();
    // One TimerWakeup, as the host's periodic call.
    mivoaax::Result wake() { return gui_->TimerWakeup(); }
    // The editor's size (GetViewSize), 0 x 0 on failure.
    mivoaax::ViewSize size() const;

private:
    InstanceReference reference_;
    mivoaax::IEffectGUI* gui_;
    bool open_ = false;
};

} // namespace fakeaax
