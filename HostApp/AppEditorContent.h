// AppEditor as the content of MivoHost's main window.
#pragma once

#include "IMainWindowContent.h"

#include <memory>

class AppEditor;

class AppEditorContent final : public IMainWindowContent
{
public:
    explicit AppEditorContent(std::unique_ptr<AppEditor> editor);
    // Deletes the editor (usage event 1).
    ~AppEditorContent() override;

    void setContentRect(const mivokit::CRect& rect) override;
    bool open(void* parentWindow) override;
    void idle() override;
    bool isActive() const override;
    void close() override;
    mivokit::CFrame* getFrame() const override;
    // The drop container's visibility, redrawn.
    void showDropContainer(bool show) override;
    void setWindowsController(ISRVWindowsController* controller) override;
    void setGuiReady() override;
    // abortOnEscape over the editor's state.
    void onEscape() override;

    AppEditor& editor() { return *editor_; }

private:
    std::unique_ptr<AppEditor> editor_;
};
