// MivoHost's settings files as MivoHost itself writes them: the defaults, and one with every
// option changed; and the defaults with an element nested inside, past the reader's bounds.
#include "SeedFolder.h"

#include "HostSettings.h"
#include "NestedXml.h"
#include "ShellFolders.h"
#include "XmlFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// The settings file saveSettings writes with the given fields, read back as text. The folders are
// set to fixed paths, so the seeds do not depend on where they were written.
std::string settingsText(const std::filesystem::path& scratch, void (*change)(HostSettings&))
{
    HostSettings settings;
    settings.settingsFile = (scratch / "settings.xml").string();
    settings.sourceFolder = "/home/user/Documents/Brannock/Mvn/Source";
    settings.tempFolder = "/home/user/Documents/Brannock/Mvn/Temp";
    settings.destFolder = "/home/user/Documents/Brannock/Mvn/Destination";
    change(settings);
    if (!settings.saveSettings())
        throw std::runtime_error("cannot write " + settings.settingsFile);
    std::ifstream file(settings.settingsFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// text, a settings file, with elements nested inside its root so that they are `levels` deep.
std::string nestedIn(std::string text, int levels)
{
    text.insert(text.find("</SettingsXML>"), mivotest::nestedXml(levels - 1));
    return text;
}

} // namespace

void writeHostSettingsSeeds(const SeedFolder& seeds)
{
    // The settings object makes its folder and a first file in the home it finds: a scratch home
    // beside the seeds, removed at the end.
    const std::filesystem::path scratch = seeds.path() / ".home";
    std::filesystem::create_directories(scratch);
    ::setenv(kMivoHomeVariable, scratch.c_str(), 1);

    const std::string defaults = settingsText(scratch, [](HostSettings&) {});
    seeds.write("defaults.xml", defaults);
    seeds.write("every-option.xml", settingsText(scratch, [](HostSettings& s) {
                    s.plugState = "TWl2byBzdGF0ZQ==";
                    s.sourceFolder = "/srv/watch/in & out <news>";
                    s.watchMode = true;
                    s.delAfterProcess = true;
                    s.sameAsSource = true;
                    s.whenAddedAction = 0;
                    s.ifFileExists = 2;
                    s.alwaysOnTop = true;
                    s.addDescriptors = false;
                    s.addWarning = false;
                    s.updateBwf = false;
                }));
    // One level past the depth bound, and ten thousand levels (about 70 KB), which overflow the
    // recursive reader's stack.
    seeds.write("nested-past-the-depth-bound.xml", nestedIn(defaults, kMaxXmlFileDepth + 1));
    seeds.write("nested-ten-thousand-levels.xml", nestedIn(defaults, 10000));
    std::filesystem::remove_all(scratch);
}
