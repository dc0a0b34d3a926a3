/*
 * Keeps the watch-folder retry counters in one XML file: checkTempCounter reads the whole file
 * into a map through readTempCounters, changes the one key and writes the whole map back through
 * saveTempCounters. Nothing is held between calls, so each check costs one read and one write.
 */
#include "TempCounters.h"

#include "HostFolders.h"
#include "HostProductNames.h"
#include "XmlFile.h"

#include <utility>

namespace {

constexpr const char* kCounterFileName = "tempCntrMv6.xml";
constexpr const char* kCounterFileType = "TempCntr";

TempCounterMap readTempCounters(const std::string& counterFile, const HostFileCalls& calls)
{
    TempCounterMap counters;
    XmlTree tree;
    // A file of another Type or ProductName reads as empty, so the next save replaces it with this
    // program's counters.
    if (!readXmlFile(tree, counterFile, calls) ||
        tree.get<std::string>("SettingsXML.Type", "") != kCounterFileType ||
        tree.get<std::string>("SettingsXML.ProductName", "") != kProductName)
        return counters;
    const boost::optional<const XmlTree&> entries = std::as_const(tree).get_child_optional("SettingsXML.Counters");
    if (!entries)
        return counters;
    for (const auto& [name, entry] : *entries)
    {
        // Children without "File" in their name, or with no children of their own, are skipped.
        if (name.find("File") == std::string::npos || entry.empty())
            continue;
        const std::string key = entry.get<std::string>("FileName", "");
        if (key.empty())
            continue;
        const std::int32_t count = readXmlInt32(entry, "Counter").value_or(0);
        // emplace leaves an existing key alone, so the first entry of a duplicated FileName wins.
        counters.emplace(key, count < 0 ? 0 : count);
    }
    return counters;
}

} // namespace

std::string tempCounterPath(const std::string& folder)
{
    std::string path = absolutePath(folder);
    appendPathElement(path, kCounterFileName);
    return path;
}

bool checkTempCounter(const std::string& counterFile, const std::string& key, std::int32_t limit,
                      const HostFileCalls& calls)
{
    TempCounterMap counters = readTempCounters(counterFile, calls);
    bool reached = false;
    const auto found = counters.find(key);
    // With limit 2, a key's calls store 0, 1, 2 and then erase it, returning true on the fourth
    // call.
    if (found == counters.end())
        counters.emplace(key, 0);
    else if (found->second < limit)
        ++found->second;
    else
    {
        counters.erase(found);
        reached = true;
    }
    // The result is returned whether or not the save succeeds.
    saveTempCounters(counterFile, counters, calls);
    return reached;
}

bool saveTempCounters(const std::string& counterFile, const TempCounterMap& counters, const HostFileCalls& calls)
{
    XmlTree tree;
    XmlTree& root = tree.add_child("SettingsXML", XmlTree());
    root.put("Type", std::string(kCounterFileType));
    root.put("ProductName", std::string(kProductName));
    root.put("ProductVersion", xmlNumberText(kProductVersionNumber));
    XmlTree& entries = root.add_child("Counters", XmlTree());
    std::int32_t number = 0;
    // The map's byte order numbers the entries File1, File2, ... in ascending key order.
    for (const auto& [key, count] : counters)
    {
        XmlTree entry;
        entry.put("FileName", key);
        entry.put("Counter", xmlNumberText(count));
        // push_back, not a path: a name is never split at dots.
        entries.push_back({"File" + xmlNumberText(++number), std::move(entry)});
    }
    return writeXmlFile(tree, counterFile, calls);
}
