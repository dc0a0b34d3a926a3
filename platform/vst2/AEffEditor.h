// The editor of an effect as the dispatcher sees it: the effect registers one with
// AudioEffect::setEditor, and the editor opcodes reach it. This base has no window: it hands out
// no rectangle and opens nothing.
//
// Threads: the host's GUI thread.
#pragma once

#include "AEffect.h"

class AudioEffect;

class AEffEditor {
public:
    // effect: the effect the editor belongs to (not owned; may be null).
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Sets *rect to the editor's rectangle, owned by the editor, and answers true; here *rect is
    // null and the answer false. rect is never null.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // Opens the editor inside parentWindow; answers whether it did. Here only the window is kept.
    virtual bool open(void* parentWindow)
    {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    // Called by the host every few tens of milliseconds while the editor is open.
    virtual void idle() {}

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;           // not owned
    void* systemWindow = nullptr;  // the parent window while open
};
