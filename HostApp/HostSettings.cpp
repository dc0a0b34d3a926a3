/*
 * Keeps the host's options in memory and in settings.xml, reading and writing the file through the
 * XmlFile helpers and the HostFileCalls given at construction. The constructor makes sure the
 * folder and a file exist. loadSettings falls back to defaults for a missing, unreadable or
 * foreign file, and saveSettings writes every field. An unreadable file is renamed aside; when
 * that fails, keepUnreadableFile_ makes every later save, resetSettings included, write nothing
 * for the rest of the object's life.
 */
#include "HostSettings.h"

#include "HostFolders.h"
#include "XmlFile.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

constexpr const char* kSettingsFileName = "settings.xml";
constexpr const char* kSettingsFileType = "Settings";
constexpr const char* kSetAsideSuffix = ".bad";
constexpr int kMaxSetAsideNames = 1000;

// Default folder names, below the documents folder.
constexpr const char* kSourceFolderName = "Source";
constexpr const char* kTempFolderName = "Temp";
constexpr const char* kDestinationFolderName = "Destination";

// False only when the path certainly names nothing: a status that cannot be read for another
// reason counts as an existing file, which is then never replaced by defaults.
bool pathExists(const std::string& path)
{
    struct stat status{};
    // lstat does not follow links, so a dangling symbolic link also counts as existing.
    return ::lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string key(const char* name)
{
    // Every key sits under the root, as in "SettingsXML.TempFolder".
    return std::string("SettingsXML.") + name;
}

std::string readFolder(const XmlTree& tree, const char* name, const char* defaultName)
{
    std::string folder = tree.get<std::string>(key(name), "");
    return folder.empty() ? defaultFolder(defaultName) : folder;
}

std::int32_t readChoice(const XmlTree& tree, const char* name, std::int32_t fallback)
{
    const std::int32_t value = readXmlInt32(tree, key(name)).value_or(fallback);
    // Any value other than the three choices would make every job of that kind fail.
    return isOptionChoice(value) ? value : fallback;
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

HostSettings::HostSettings(HostFileCalls calls) : calls_(std::move(calls))
{
    const std::string folder = settingsFolder();
    struct stat status{};
    // stat follows links, so a link to a folder is accepted as it is.
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        createFolder(folder, true);
    settingsFile = folder;
    appendPathElement(settingsFile, kSettingsFileName);
    if (!pathExists(settingsFile))
        resetSettings();
}

bool HostSettings::loadSettings()
{
    if (!pathExists(settingsFile))
        resetSettings();

    XmlTree tree;
    if (!readXmlFile(tree, settingsFile, calls_))
    {
        // Defaults are set in memory only, and the file is moved aside instead of being
        // overwritten, so the unreadable contents are kept.
        setDefaults();
        setAsideUnreadableFile();
        return false;
    }

    if (tree.get<std::string>(key("Type"), "") != kSettingsFileType ||
        tree.get<std::string>(key("ProductName"), "") != productName)
    {
        // A file of another type or product is overwritten with defaults, unless an earlier failed
        // set-aside blocks every save.
        resetSettings();
        return false;
    }

    // ProductVersion is not used.
    plugState = tree.get<std::string>(key("PlugState"), "");
    sourceFolder = readFolder(tree, "WFMSrcFolder", kSourceFolderName);
    tempFolder = readFolder(tree, "TempFolder", kTempFolderName);
    destFolder = readFolder(tree, "DestFolder", kDestinationFolderName);
    watchMode = readXmlBool(tree, key("WatchFolderMode")).value_or(false);
    delAfterProcess = readXmlBool(tree, key("DelAfterProcess")).value_or(false);
    sameAsSource = readXmlBool(tree, key("SameAsSource")).value_or(false);
    whenAddedAction = readChoice(tree, "WhenAddedAction", kWhenAddedAnalyzeAndProcess);
    ifFileExists = readChoice(tree, "IfFileExists", kIfFileExistsRename);
    alwaysOnTop = readXmlBool(tree, key("AlwaysOnTop")).value_or(false);
    addDescriptors = readXmlBool(tree, key("AddDescriptors")).value_or(true);
    addWarning = readXmlBool(tree, key("AddWarning")).value_or(true);
    updateBwf = readXmlBool(tree, key("UpdateBWF")).value_or(true);
    return true;
}

void HostSettings::resetSettings()
{
    setDefaults();
    saveSettings();
}

bool HostSettings::saveSettings() const
{
    // Set when an unreadable file could not be moved aside; writing now would destroy it.
    if (keepUnreadableFile_)
        return false;

    XmlTree tree;
    XmlTree& root = tree.add_child("SettingsXML", XmlTree());
    // The children are put in the file's documented order.
    root.put("Type", std::string(kSettingsFileType));
    root.put("ProductName", productName);
    root.put("ProductVersion", xmlNumberText(kProductVersionNumber));
    root.put("PlugState", plugState);
    root.put("WatchFolderMode", std::string(boolText(watchMode)));
    root.put("WFMSrcFolder", sourceFolder);
    root.put("TempFolder", tempFolder);
    root.put("DestFolder", destFolder);
    root.put("DelAfterProcess", std::string(boolText(delAfterProcess)));
    root.put("SameAsSource", std::string(boolText(sameAsSource)));
    root.put("WhenAddedAction", xmlNumberText(whenAddedAction));
    root.put("IfFileExists", xmlNumberText(ifFileExists));
    root.put("AlwaysOnTop", std::string(boolText(alwaysOnTop)));
    root.put("AddDescriptors", std::string(boolText(addDescriptors)));
    root.put("AddWarning", std::string(boolText(addWarning)));
    root.put("UpdateBWF", std::string(boolText(updateBwf)));
    return writeXmlFile(tree, settingsFile, calls_);
}

void HostSettings::setDefaults()
{
    plugState.clear();
    watchMode = false;
    sourceFolder = defaultFolder(kSourceFolderName);
    tempFolder = defaultFolder(kTempFolderName);
    destFolder = defaultFolder(kDestinationFolderName);
    delAfterProcess = false;
    sameAsSource = false;
    whenAddedAction = kWhenAddedAnalyzeAndProcess;
    ifFileExists = kIfFileExistsRename;
    alwaysOnTop = false;
    addDescriptors = true;
    addWarning = true;
    updateBwf = true;
}

void HostSettings::setAsideUnreadableFile()
{
    // A file that is already gone needs no setting aside, and saves stay allowed.
    if (!pathExists(settingsFile))
        return;
    // Example: with settings.xml.bad and settings.xml.bad2 taken, number 3 picks
    // settings.xml.bad3. Only the first free name is tried, and a failed rename ends the search.
    for (int number = 1; number <= kMaxSetAsideNames; ++number)
    {
        std::string aside = settingsFile + kSetAsideSuffix;
        if (number > 1)
            aside += xmlNumberText(number);
        if (pathExists(aside))
            continue;
        if (calls_.renameFile(settingsFile.c_str(), aside.c_str()) == 0)
            return;
        break;
    }
    // Reached when the rename failed or all 1000 names were taken.
    keepUnreadableFile_ = true;
}
