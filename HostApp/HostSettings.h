// MivoHost's options and the plug-in's state, in memory and in "settings.xml".
//
// The file lives in the settings folder (Common Documents, "Brannock", "Mv6n"; see HostFolders.h):
// an XML declaration with encoding "utf-8", then the root SettingsXML with the children Type
// ("Settings"), ProductName, ProductVersion (132), PlugState, WatchFolderMode, WFMSrcFolder,
// TempFolder, DestFolder, DelAfterProcess, SameAsSource, WhenAddedAction, IfFileExists,
// AlwaysOnTop, AddDescriptors, AddWarning and UpdateBWF, in this order, indented by two blanks.
// Booleans are written "true" and "false" and read also as "1" and "0"; integers are decimal.
// The file and every temporary file beside it have mode 0600; the settings folder, when this
// class creates it, 0700.
//
// Threads: the GUI thread only (the start-up, the window's close and the shutdown use it). Jobs
// read a HostJobSettings copy instead.
#pragma once

#include "HostFileCalls.h"
#include "HostOptionValues.h"
#include "HostProductNames.h"

#include <cstdint>
#include <string>

class HostSettings
{
public:
    // Takes the construction values below, works out settingsFile, creates the settings folder
    // (owner only) when it is not a folder yet, and writes a default file (resetSettings) when
    // there is no file. calls: the file system (tests make calls fail through it).
    explicit HostSettings(HostFileCalls calls = HostFileCalls());

    // Reads the settings file into the fields.
    // - No file: resetSettings first, then reads what it wrote.
    // - A file that cannot be opened or parsed, or is beyond readXmlFile's bounds: every field
    //   but productName and settingsFile takes the defaults of resetSettings (nothing is written
    //   now), and the file is renamed aside to "settings.xml.bad" (or "settings.xml.bad2", ...
    //   when taken) so that the next saveSettings does not overwrite it. When it cannot be
    //   renamed, saveSettings writes nothing for the rest of the run. Returns false.
    // - Type not "Settings" or ProductName not productName: resetSettings; returns false.
    // - Otherwise each key is read; a missing or unreadable key gives its default (folders:
    //   their default folder also when empty; WhenAddedAction 2 and IfFileExists 1 also when
    //   outside 0..2). Returns true.
    bool loadSettings();

    // Sets the defaults (folders: the default Source, Temp and Destination folders, not
    // created; whenAddedAction 2; ifFileExists 1; addDescriptors, addWarning and updateBwf true;
    // everything else empty or false) and saves.
    void resetSettings();

    // Writes the fields to the settings file, replacing it whole. True when it was written.
    bool saveSettings() const;

    // The fields, with their construction values.
    std::string plugState;             // the plug-in's bank chunk as Base64 text
    std::string settingsFile;          // absolute path of "settings.xml"
    std::string sourceFolder;          // the watched folder
    std::string tempFolder;            // temporary outputs and the retry-counter file
    std::string destFolder;            // finished files
    bool watchMode = false;            // watch-folder mode
    bool delAfterProcess = false;      // delete a watched source after its job (else move it to "Processed")
    bool sameAsSource = false;         // outside watch mode, finished files go next to their source
    std::int32_t whenAddedAction = kWhenAddedAnalyzeAndProcess;  // kWhenAdded* (HostOptionValues.h)
    std::int32_t ifFileExists = kIfFileExistsOverwrite;          // kIfFileExists*; 1 after a reset or load
    bool alwaysOnTop = false;          // main window topmost
    bool addDescriptors = true;        // "_INT" and "_LRA" values in output names
    bool addWarning = true;            // "_warning_" in front of output names on a warning
    bool updateBwf = true;             // measured loudness into the output's bext chunk
    std::string productName = kProductName;

private:
    void setDefaults();
    void setAsideUnreadableFile();

    HostFileCalls calls_;
    bool keepUnreadableFile_ = false;  // an unreadable file could not be renamed aside: never overwrite it
};
