/*
 * Keeps only the parent window between open and close, and pumps the frame on idle; getRect
 * reports no rectangle.
 */
#include "PluginGUIEditor.h"

namespace mivokit {

PluginGUIEditor::PluginGUIEditor(void* effect) : effect(effect)
{
    lastTicks = getTicks();
}

bool PluginGUIEditor::getRect(ERect** rect)
{
    *rect = nullptr;
    return false;
}

bool PluginGUIEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return true;
}

void PluginGUIEditor::close()
{
    systemWindow = nullptr;
}

void PluginGUIEditor::idle()
{
    doIdleStuff();
}

} // namespace mivokit
