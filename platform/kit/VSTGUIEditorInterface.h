// The editor a frame belongs to.
#pragma once

#include "TickCount.h"
#include "VstKeyCode.h"

#include <cstdint>

namespace mivokit {

class CFrame;

// What the kit knows of the plug-in editor that made a frame, and what every editor base of the
// kit (AEffGUIEditor for VST 2.4, PluginGUIEditor for other formats) shares: the frame, the tick
// count of the last idle, the pumping of the frame from the host's idle calls, and the key, wheel
// and knob-mode slots. A frame keeps a pointer to its editor (not owned) for the views that need
// to reach it.
// GUI thread only.
class VSTGUIEditorInterface {
public:
    // How knobs follow the mouse; the kit's process-wide (per-library) setting.
    enum KnobMode : std::int32_t { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

    virtual ~VSTGUIEditorInterface() = default;

    // The editor's frame while it is open, else null.
    virtual CFrame* getFrame() const { return frame; }

    // Lets the open frame handle what its window system holds (input, due timers, drawing): a
    // plug-in's frame has no loop of its own and is pumped from its host's idle calls. Not
    // re-entered: a timer that fires inside the pump and idles the editor pumps nothing more.
    // Remembers the tick count. Does nothing without a frame.
    virtual void doIdleStuff();

    // Milliseconds of the platform's wrapping tick counter: the open frame's, else the monotonic
    // clock that the window systems' frames count with.
    virtual TickCount getTicks() const;

    // A key the host hands to the editor: to the frame's focus view and the containers around it.
    // True when a view took it; false without a frame.
    virtual bool onKeyDown(const VstKeyCode& key);
    virtual bool onKeyUp(const VstKeyCode& key);
    // A wheel turn the host hands over without a pointer position: the frame's window gets its
    // own wheel events from the window system, so this one is not used. Answers false.
    virtual bool onWheel(float distance);
    // Sets the process-wide knob mode; true for the three modes, false (nothing changed) for any
    // other value.
    virtual bool setKnobMode(std::int32_t mode);
    static std::int32_t getKnobMode() noexcept;

protected:
    CFrame* frame = nullptr;
    TickCount lastTicks = 0;  // tick count of construction or of the last idle pump
    bool inIdleStuff = false; // inside doIdleStuff's pump
};

} // namespace mivokit
