// MivoHost's settings file, as any program or person may have left it. Beyond running clean:
// - a file that loads gives choices within their range and folders that are not empty, and saved
//   and loaded again gives the same settings;
// - a file that does not load leaves the defaults, and is either kept aside byte for byte (an
//   unreadable file) or replaced by the defaults (another program's or product's file).
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "HostOptionValues.h"
#include "HostSettings.h"
#include "ShellFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

namespace {

[[noreturn]] void fail(const char* what)
{
    fuzzCheckFailed("host_settings", what);
}

// Every field the file stores.
auto fieldsOf(const HostSettings& s)
{
    return std::tuple(s.plugState, s.sourceFolder, s.tempFolder, s.destFolder, s.watchMode, s.delAfterProcess,
                      s.sameAsSource, s.whenAddedAction, s.ifFileExists, s.alwaysOnTop, s.addDescriptors,
                      s.addWarning, s.updateBwf);
}
using Fields = decltype(fieldsOf(std::declval<HostSettings>()));

std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The settings folder in a home of the scratch folder, with the defaults as a first start leaves
// them; made once.
const Fields& defaults()
{
    static const Fields fields = [] {
        const std::filesystem::path home = FuzzScratch::folder() / "home";
        std::filesystem::create_directories(home);
        if (::setenv(kMivoHomeVariable, home.c_str(), 1) != 0)
            fail("cannot set the home folder");
        HostSettings first;
        if (!first.loadSettings())
            fail("the first start's settings do not load");
        return fieldsOf(first);
    }();
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Fields& initial = defaults();
    const std::string text(reinterpret_cast<const char*>(data), size);

    HostSettings settings;
    const std::string& path = settings.settingsFile;
    const std::string aside = path + ".bad";
    std::filesystem::remove(aside);
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    if (settings.loadSettings())
    {
        if (!isOptionChoice(settings.whenAddedAction) || !isOptionChoice(settings.ifFileExists))
            fail("a loaded choice is out of its range");
        if (settings.sourceFolder.empty() || settings.tempFolder.empty() || settings.destFolder.empty())
            fail("a loaded folder is empty");
        if (!settings.saveSettings())
            fail("loaded settings do not save");
        HostSettings reloaded;
        if (!reloaded.loadSettings() || fieldsOf(reloaded) != fieldsOf(settings))
            fail("saved settings do not load as they were");
        return 0;
    }

    if (fieldsOf(settings) != initial)
        fail("a file that does not load leaves other settings than the defaults");
    if (std::filesystem::exists(aside))
    {
        if (fileText(aside) != text)
            fail("the file kept aside is not the file as it was");
        if (std::filesystem::exists(path))
            fail("a file kept aside is still in place");
        return 0;
    }
    HostSettings reset;
    if (!reset.loadSettings() || fieldsOf(reset) != initial)
        fail("a file replaced by the defaults does not load as the defaults");
    return 0;
}
