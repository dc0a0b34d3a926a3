// The kit's generic plug-in editor base, for plug-in formats other than VST 2.4.
#pragma once

#include "AEffect.h"
#include "VSTGUIEditorInterface.h"

namespace mivokit {

// An editor whose window content is a kit frame, for a format whose effect the kit does not know:
// the effect is an opaque pointer (may be null) and nothing registers with it. The derived editor
// makes the frame in open and gives it up in close.
// GUI thread only.
class PluginGUIEditor : public VSTGUIEditorInterface {
public:
    explicit PluginGUIEditor(void* effect = nullptr);

    void* getEffect() const noexcept { return effect; }
    // Sets *rect to the editor's rectangle, owned by the editor, and answers true; here *rect is
    // null and the answer false.
    virtual bool getRect(ERect** rect);
    // Keeps the parent window; true.
    virtual bool open(void* parentWindow);
    // Forgets the parent window.
    virtual void close();
    virtual bool isOpen() const { return systemWindow != nullptr; }
    // Pumps the open frame (doIdleStuff).
    virtual void idle();

protected:
    void* effect;                 // not owned, may be null
    void* systemWindow = nullptr; // the parent window while open
};

} // namespace mivokit
