// The kit's editor base for VST 2.4 effects.
#pragma once

#include "AEffEditor.h"
#include "VSTGUIEditorInterface.h"

class AudioEffect;

namespace mivokit {

// An AEffEditor whose window content is a kit frame. The derived editor makes the frame in open
// (parent window: what the host passed to effEditOpen) and gives it up in close.
//
// The effect may be null (a program that shows a kit frame in its own window without any effect).
// With an effect, the editor registers itself as the effect's editor on construction
// (AudioEffect::setEditor, which sets effFlagsHasEditor), and takes itself out again on
// destruction when it is still the effect's editor.
// GUI thread only.
class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    // Keeps the parent window; true.
    bool open(void* parentWindow) override;
    // Forgets the parent window.
    void close() override;
    // Pumps the open frame (doIdleStuff).
    void idle() override;
};

} // namespace mivokit
