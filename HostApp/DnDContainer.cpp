/*
 * Answers drags and drops on the main window by asking the editor whether drops are refused right
 * now. It collects the file paths of a drop and hands them to the editor, and passes Escape to
 * abortOnEscape.
 */
#include "DnDContainer.h"

#include "CFrame.h"
#include "HostUsageEvents.h"
#include "IAppEditorState.h"
#include "IDataPackage.h"

#include <string>
#include <vector>

using mivokit::DragOperation;
using mivokit::IDataPackage;

DnDContainer::DnDContainer(const mivokit::CRect& size, IAppEditorState* editor) : CViewContainer(size), editor_(editor)
{
}

std::int32_t DnDContainer::onKeyDown(const mivokit::VstKeyCode& key)
{
    if (key.virt == mivokit::VKEY_ESCAPE && editor_ != nullptr) {
        abortOnEscape(*editor_);
    }
    // Left unhandled even after Escape, so the frame still sees the key.
    return mivokit::kKeyNotHandled;
}

bool DnDContainer::refuseDrag()
{
    // A missing editor counts as refusing, which also keeps onDrop from using a null editor.
    if (editor_ != nullptr && !dropsRefused(*editor_)) {
        return false;
    }
    if (mivokit::CFrame* frame = getFrame()) {
        frame->setCursor(mivokit::CCursorType::NotAllowed);
    }
    return true;
}

DragOperation DnDContainer::answerDrag(const mivokit::DragEventData& data)
{
    if (refuseDrag() || data.data == nullptr) {
        return DragOperation::None;
    }
    return DragOperation::Move;
}

DragOperation DnDContainer::onDragEnter(const mivokit::DragEventData& data)
{
    return answerDrag(data);
}

DragOperation DnDContainer::onDragMove(const mivokit::DragEventData& data)
{
    return answerDrag(data);
}

void DnDContainer::onDragLeave(const mivokit::DragEventData& /*data*/) {}

bool DnDContainer::onDrop(const mivokit::DragEventData& data)
{
    if (refuseDrag() || data.data == nullptr) {
        return false;
    }
    std::vector<std::string> paths;
    const IDataPackage& package = *data.data;
    for (std::uint32_t index = 0; index < package.getCount(); ++index) {
        const IDataPackage::Item item = package.getItem(index);
        // Only file-path items with bytes are taken; every other item of the package is skipped.
        if (item.type == IDataPackage::Type::FilePath && item.bytes.data() != nullptr) {
            paths.emplace_back(item.bytes);
        }
    }
    editor_->reportUsageEvent(kUsageFileDropped, std::to_string(paths.size()));
    // Called after the usage event even with no paths; the return value says whether any path was
    // taken.
    editor_->acceptFiles(paths, false);
    return !paths.empty();
}
