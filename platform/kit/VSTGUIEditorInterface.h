// The editor a frame belongs to.
#pragma once

namespace mivokit {

class CFrame;

// What the kit knows of the plug-in editor that made a frame. Editors derive from it; a frame
// keeps a pointer to its editor (not owned) for the views that need to reach it.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;

    // The editor's frame while it is open, else null.
    virtual CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};

} // namespace mivokit
