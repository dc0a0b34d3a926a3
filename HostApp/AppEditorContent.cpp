/*
 * Forwards each IMainWindowContent call to the AppEditor it owns, so the main window drives the
 * editor through setContentRect, open, idle and close without knowing its type. Only
 * showDropContainer and onEscape do more than forward a call.
 */
#include "AppEditorContent.h"

#include "AppEditor.h"
#include "DnDContainer.h"
#include "IAppEditorState.h"

AppEditorContent::AppEditorContent(std::unique_ptr<AppEditor> editor) : editor_(std::move(editor)) {}

AppEditorContent::~AppEditorContent() = default;

void AppEditorContent::setContentRect(const mivokit::CRect& rect)
{
    editor_->setRect(rect);
}

bool AppEditorContent::open(void* parentWindow)
{
    return editor_->open(parentWindow);
}

void AppEditorContent::idle()
{
    editor_->idle();
}

bool AppEditorContent::isActive() const
{
    return editor_->isActive();
}

void AppEditorContent::close()
{
    editor_->close();
}

mivokit::CFrame* AppEditorContent::getFrame() const
{
    return editor_->getFrame();
}

void AppEditorContent::showDropContainer(bool show)
{
    // The views may have no drop container, and then nothing changes; invalid() requests the
    // redraw so the new visibility shows.
    if (DnDContainer* container = editor_->views().dropContainer) {
        container->setVisible(show);
        container->invalid();
    }
}

void AppEditorContent::setWindowsController(ISRVWindowsController* controller)
{
    editor_->setWindowsController(controller);
}

void AppEditorContent::setGuiReady()
{
    editor_->setGuiReady();
}

void AppEditorContent::onEscape()
{
    abortOnEscape(*editor_);
}
