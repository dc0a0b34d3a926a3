// The container that fills MivoHost's main window: it takes the files dropped on the window and
// turns the Escape key into an abort request.
#pragma once

#include "CViewContainer.h"
#include "IDropTarget.h"

#include <cstdint>

class IAppEditorState;

// Drops are refused in watch mode, while the settings page is shown and while a job runs
// (dropsRefused): the frame's cursor shows "not allowed" and nothing is taken. Otherwise a drag
// with a data package is answered Move, and a drop hands every file path of the package, in
// order, to the editor: usage event 4 with their number, then acceptFiles (also with none).
//
// Escape reaches the container when the focus view lies inside it; abortOnEscape decides. Every
// key is left unhandled, so it goes on to the frame.
//
// `editor` is not owned and must outlive the container's use; a container without one takes no
// drops and no keys. GUI thread only.
class DnDContainer : public mivokit::CViewContainer, public mivokit::IDropTarget
{
public:
    explicit DnDContainer(const mivokit::CRect& size, IAppEditorState* editor = nullptr);
    DnDContainer(const DnDContainer&) = delete;

    void setEditor(IAppEditorState* editor) noexcept { editor_ = editor; }
    IAppEditorState* getEditor() const noexcept { return editor_; }

    mivokit::CView* newCopy() const override { return nullptr; }

    std::int32_t onKeyDown(const mivokit::VstKeyCode& key) override;

    mivokit::DragOperation onDragEnter(const mivokit::DragEventData& data) override;
    mivokit::DragOperation onDragMove(const mivokit::DragEventData& data) override;
    void onDragLeave(const mivokit::DragEventData& data) override;
    bool onDrop(const mivokit::DragEventData& data) override;

private:
    // True, with the not-allowed cursor shown, when the editor takes no drop now.
    bool refuseDrag();
    mivokit::DragOperation answerDrag(const mivokit::DragEventData& data);

    IAppEditorState* editor_;
};
