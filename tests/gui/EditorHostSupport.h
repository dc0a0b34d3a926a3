#pragma once

// What the two editor host programs (editor_window_host for libMv6n.so, aax_editor_window_host for
// Mv6n.aaxplugin) share: the loop that ticks the editor in its window and answers the tests'
// commands, so that the same tests drive both.

#include "DemoHost.h"

#include <functional>
#include <optional>
#include <string>

namespace guitest {

// What a host program does with its open editor, in its own plug-in format.
struct EditorHostActions {
    std::string programName;            // for its messages on standard error
    std::function<void()> tick;         // the host's idle or wake-up call, every 20 ms
    std::function<void()> closeEditor;  // takes the editor down
    std::function<bool()> openEditor;   // opens it again in the window's editor window
    std::function<std::optional<double>(int)> parameter; // normalised; nullopt for no such index
    // Runs the effect at another sample rate (and processes a block there, so that it reports the
    // change); empty where the host program cannot.
    std::function<void(float)> setSampleRate;
};

// Runs the host with its editor open in `window`: pumps the window, ticks the editor every 20 ms,
// prints "ready main=<id> editor=<id> frame=<id>" once the editor's frame window has been viewable
// for five ticks in a row (its first paint and its values are in), and reads commands from standard
// input:
//   get <index>   prints "param <index> <value>" (%.6f)
//   rate <hz>     runs the effect at that rate, then prints "rate <hz>" (%g); only where the host
//                 program has setSampleRate
//   reopen        closes the editor and opens it again; "ready ..." follows
//   quit          (or the end of the input) closes the editor; exit status 0
// Closes the editor and answers 3 after two minutes without "quit", 1 when reopening fails.
int runEditorHost(guidemo::DemoHost& window, const EditorHostActions& actions);

} // namespace guitest
