/*
 * Drives the hosted effect's editor and the main window's content through one session. measure
 * reads effEditGetRect once and caches the sizes that both open calls need. tick and escape pass
 * the idle step and the Escape key on while the session is open. close tears everything down once,
 * in a fixed order, and sets closed_, which every later call checks so that nothing reaches the
 * effect or the content afterwards.
 */
#include "HostWindowSession.h"

#include "HostedEffect.h"
#include "PluginHost.h"
#include "VstOpcodes.h"

HostWindowSession::HostWindowSession(PluginHost& host, std::unique_ptr<IMainWindowContent> content)
    : host_(host), content_(std::move(content))
{
}

HostWindowSession::~HostWindowSession()
{
    close();
}

const MainWindowSize& HostWindowSession::measure()
{
    // measured_ is set before the dispatch, so later calls reuse size_ even when there is no
    // effect; a rect left null then goes to mainWindowSize.
    if (!measured_) {
        measured_ = true;
        ERect* rect = nullptr;
        if (host_.effect() != nullptr) {
            dispatchEffect(host_.effect(), effEditGetRect, 0, 0, &rect);
        }
        size_ = mainWindowSize(rect);
    }
    return size_;
}

bool HostWindowSession::openContent(void* mainWindow)
{
    measure();
    // Refused without an editor rectangle, since the content rectangle is taken from its client
    // size.
    if (closed_ || contentOpen_ || !size_.hasEditorRect || content_ == nullptr) {
        return false;
    }
    content_->setContentRect(mivokit::CRect(0, 0, size_.clientWidth, size_.clientHeight));
    contentOpen_ = content_->open(mainWindow);
    if (contentOpen_) {
        // The drop container stays hidden until openEditor shows it.
        content_->showDropContainer(false);
    }
    return contentOpen_;
}

bool HostWindowSession::openEditor(void* editorWindow)
{
    measure();
    if (closed_ || editorOpen_ || !size_.hasEditorRect || host_.effect() == nullptr) {
        return false;
    }
    // effEditClose is due for every effEditOpen sent, whatever the plug-in answered.
    editorOpen_ = true;
    const bool opened = dispatchEffect(host_.effect(), effEditOpen, 0, 0, editorWindow) != 0;
    if (contentOpen_) {
        content_->showDropContainer(true);
    }
    return opened;
}

void HostWindowSession::finishStartup(ISRVWindowsController* controller)
{
    if (closed_ || content_ == nullptr) {
        return;
    }
    content_->setWindowsController(controller);
    content_->setGuiReady();
}

void HostWindowSession::tick()
{
    if (closed_) {
        return;
    }
    if (host_.effect() != nullptr) {
        dispatchEffect(host_.effect(), effEditIdle);
    }
    if (content_ != nullptr) {
        content_->idle();
    }
}

bool HostWindowSession::isActive() const
{
    return !closed_ && content_ != nullptr && content_->isActive();
}

void HostWindowSession::escape()
{
    if (!closed_ && content_ != nullptr) {
        content_->onEscape();
    }
}

void HostWindowSession::close()
{
    if (closed_) {
        return;
    }
    closed_ = true;
    if (content_ != nullptr) {
        if (contentOpen_) {
            content_->close();
        }
        // Resetting the pointer runs the content's destructor, which sends usage event 1 while the
        // effect is still open.
        content_.reset();
    }
    // The state is stored before effEditClose and closeEffect, while the effect can still hand
    // over its chunk.
    host_.storeState();
    if (editorOpen_ && host_.effect() != nullptr) {
        dispatchEffect(host_.effect(), effEditClose);
    }
    host_.closeEffect();
}
