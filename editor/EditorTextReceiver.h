#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The editor's side of the text protocol: what the plug-in's texts leave for the editor. The
// product editor hands every text of its onPlugInText to receive and reads the result:
// - the replies to its own requests (the preset lists and the selected preset number), which
//   arrive on the GUI thread inside the controller's sendTextMessage, so a request's answer is
//   there when the request returns;
// - the plug-in's own texts "DSP2GUIString" + "GAD" / "GPD" / "DPN", which arrive on whatever
//   thread the plug-in raised them on (a pass on MivoHost's processing thread, automation on the
//   host's audio thread). They only set flags, which the GUI thread takes on its next idle; the
//   editor never touches its views from those threads.
//
// Threads: receive with a "DSP2GUIString" text from any thread (atomic stores only, no
// allocation, no lock); everything else on the GUI thread.
class EditorTextReceiver
{
public:
    // Tests the text in this order; the first that matches acts:
    // 1. contains "CSRVSetUserPresetsMessage": the user map is rebuilt from the reply, numbered
    //    from the number of factory names (PresetListMessage::parseUserPresets);
    // 2. contains "DSP2GUIString": "GAD" sets the analysis-done flag, else "GPD" the
    //    correction-done flag, else "DPN" the preset-changed flag;
    // 3. contains "CSRVSetFactoryPresetsMessage": the factory names are replaced by the reply's;
    // 4. starts with "CSRVSetSelectedPresetNumber" followed by a decimal number within int32:
    //    that number becomes the selected preset number (any other form changes nothing).
    // Every other text, the empty reply among them, changes nothing.
    void receive(const std::string& text);

    // The factory preset names in reply order.
    const std::vector<std::string>& getFactoryPresetNames() const noexcept { return factoryPresetNames; }
    // User preset name to preset number, sorted by name (the menu's order).
    const std::map<std::string, std::int32_t>& getUserPresets() const noexcept { return userPresets; }
    // The last number the plug-in reported or the menu chose; 0 at the start. It may name no
    // preset: the menu then keeps its selection.
    std::int32_t getSelectedPresetNumber() const noexcept { return selectedPresetNumber; }
    // The menu's choice.
    void setSelectedPresetNumber(std::int32_t number) noexcept { selectedPresetNumber = number; }

    // Each answers whether its text arrived since the last call, and clears the flag. A text that
    // arrives during the call is answered by this call or by the next, never lost.
    bool takeAnalysisDone() noexcept { return analysisDone.exchange(false, std::memory_order_acquire); }
    bool takeCorrectionDone() noexcept { return correctionDone.exchange(false, std::memory_order_acquire); }
    bool takePresetChanged() noexcept { return presetChanged.exchange(false, std::memory_order_acquire); }

private:
    std::vector<std::string> factoryPresetNames;
    std::map<std::string, std::int32_t> userPresets;
    std::int32_t selectedPresetNumber = 0;
    std::atomic<bool> analysisDone{false};
    std::atomic<bool> correctionDone{false};
    std::atomic<bool> presetChanged{false};
};
