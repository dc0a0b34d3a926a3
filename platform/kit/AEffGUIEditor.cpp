#include "AEffGUIEditor.h"

#include "AudioEffect.h"

namespace mivokit {

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect)
{
    if (effect != nullptr) {
        effect->setEditor(this);
    }
    lastTicks = getTicks();
}

AEffGUIEditor::~AEffGUIEditor()
{
    // An effect that still points at the editor would hand the host's editor calls to a dead one.
    if (effect != nullptr && effect->getEditor() == this) {
        effect->setEditor(nullptr);
    }
}

bool AEffGUIEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close()
{
    systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    doIdleStuff();
}

} // namespace mivokit
