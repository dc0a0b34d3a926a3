#include "Bwf_Load_Request.h"

#include "Plain_File.h"

namespace
{
// Whether the path names a WAV file: ".wav" in any case after at least one character.
bool hasWavExtension(const std::string& path)
{
    const std::string extension = ".wav";
    if (path.size() <= extension.size())
    {
        return false;
    }
    for (std::size_t index = 0; index < extension.size(); ++index)
    {
        char character = path[path.size() - extension.size() + index];
        if (character >= 'A' && character <= 'Z')
        {
            character = static_cast<char>(character - 'A' + 'a');
        }
        if (character != extension[index])
        {
            return false;
        }
    }
    return true;
}

// One XML chunk of a request: its own file, else the sidecar, else the removal.
void applyXmlRequest(Bwf_File& file, const std::string& key, const std::string& importPath, bool sidecar,
                     const std::string& sidecarPath, bool remove, const Bwf_Rules& rules)
{
    if (!importPath.empty())
    {
        file.setFromFile(key, importPath, rules);
    }
    else if (sidecar)
    {
        file.setFromFile(key, sidecarPath, rules);
    }
    else if (remove)
    {
        file.remove(key);
    }
}
} // namespace

bool loadChunkFile(const std::string& path, Bwf_Load_Request& request)
{
    const std::string& opened = request.openPath.empty() ? path : request.openPath;
    if (!Plain_File::exists(opened) || !hasWavExtension(path))
    {
        return false;
    }
    request.file = std::make_unique<Bwf_File>();
    Bwf_File& file = *request.file;
    file.generateDataMd5 = request.generateDataMd5;
    file.applyOptions();
    if (!file.open(opened))
    {
        return false;
    }

    const Bwf_Rules rules = Bwf_Rules::requirements();
    if (!request.fieldValues.empty())
    {
        for (const auto& [name, value] : request.fieldValues)
        {
            file.set(name, value, rules);
        }
    }
    else if (request.removeCore)
    {
        file.remove("core");
    }
    applyXmlRequest(file, "xmp", request.xmpPath, request.xmpSidecar, path + ".XMP.xml", request.removeXmp, rules);
    applyXmlRequest(file, "axml", request.axmlPath, request.axmlSidecar, path + ".aXML.xml", request.removeAxml,
                    rules);
    applyXmlRequest(file, "ixml", request.ixmlPath, request.ixmlSidecar, path + ".iXML.xml", request.removeIxml,
                    rules);
    return true;
}
