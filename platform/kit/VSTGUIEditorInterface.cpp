/*
 * Implements the editor base's idle pump, its tick source, key forwarding and the knob mode. The
 * knob mode is one variable shared by every editor in the library. doIdleStuff records lastTicks
 * from getTicks before it pumps the frame.
 */
#include "VSTGUIEditorInterface.h"

#include "CFrame.h"

#include <chrono>

namespace mivokit {

namespace {

// Circular at load, as the kit's knobs start; editors set the mode they want.
std::int32_t knobMode = VSTGUIEditorInterface::kCircularMode;

} // namespace

void VSTGUIEditorInterface::doIdleStuff()
{
    if (inIdleStuff || frame == nullptr) {
        return;
    }
    // Set before the pump, so that a timer callback that idles the editor again returns at once
    // instead of pumping recursively.
    inIdleStuff = true;
    lastTicks = getTicks();
    frame->pump();
    inIdleStuff = false;
}

TickCount VSTGUIEditorInterface::getTicks() const
{
    if (frame != nullptr && frame->isOpen()) {
        return frame->getTicks();
    }
    // Without an open frame, the steady clock's milliseconds are cut to 32 bits and wrap like a
    // tick counter.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<TickCount>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

bool VSTGUIEditorInterface::onKeyDown(const VstKeyCode& key)
{
    return frame != nullptr && frame->onKeyDown(key) == 1;
}

bool VSTGUIEditorInterface::onKeyUp(const VstKeyCode& key)
{
    return frame != nullptr && frame->onKeyUp(key) == 1;
}

bool VSTGUIEditorInterface::onWheel(float)
{
    return false;
}

bool VSTGUIEditorInterface::setKnobMode(std::int32_t mode)
{
    // Relies on the three modes being the consecutive values 0, 1 and 2.
    if (mode < kCircularMode || mode > kLinearMode) {
        return false;
    }
    knobMode = mode;
    return true;
}

std::int32_t VSTGUIEditorInterface::getKnobMode() noexcept
{
    return knobMode;
}

} // namespace mivokit
