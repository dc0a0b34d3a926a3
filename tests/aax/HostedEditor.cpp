/*
 * Drives one editor object through a host's sequence of calls. Construction initialises it with
 * the effect and the container. open creates the contents, then the container. close deletes the
 * container. Destruction closes the view if it is still open, then uninitialises the object.
 */
#include "HostedEditor.h"

#include <stdexcept>
#include <utility>

namespace fakeaax {

HostedEditor::HostedEditor(InstanceReference editor, mivoaax::IEffectParameters& effect,
                           mivoaax::IViewContainer& container)
    : reference_(std::move(editor)), gui_(static_cast<mivoaax::IEffectGUI*>(reference_.get()))
{
    if (gui_ == nullptr) {
        throw std::invalid_argument("HostedEditor: no editor object");
    }
    // The host's controller is not the editor's business: it reaches the instance through the
    // effect.
    gui_->Initialize(nullptr, &effect, &container);
}

HostedEditor::~HostedEditor()
{
    if (open_) {
        close();
    }
    gui_->Uninitialize();
}

mivoaax::Result HostedEditor::open()
{
    if (const mivoaax::Result result = gui_->CreateViewContents(); result != mivoaax::kSuccess) {
        return result;
    }
    // This is set before CreateViewContainer is tried, so even a failed container creation is
    // followed by DeleteViewContainer when the editor is destroyed.
    open_ = true;
    return gui_->CreateViewContainer();
}

mivoaax::Result HostedEditor::close()
{
    open_ = false;
    return gui_->DeleteViewContainer();
}

mivoaax::ViewSize HostedEditor::size() const
{
    mivoaax::ViewSize size;
    if (gui_->GetViewSize(&size) != mivoaax::kSuccess) {
        // A refused GetViewSize gives a value-initialised size, never whatever the editor left
        // half-written.
        return {};
    }
    return size;
}

} // namespace fakeaax
