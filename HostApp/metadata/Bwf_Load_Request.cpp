#include "Bwf_Load_Request.h"

#include "Plain_File.h"

namespace
{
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
    if (!Plain_File::exists(opened))
    {
        return false;
    }
    request.file = std::make_unique<Bwf_File>();
    Bwf_File& file = *request.file;
    file.generateDataMd5 = request.generateDataMd5;
    file.applyOptions();
    // The content decides, not the name (the handler refuses a file without a
    // RIFF or RF64 WAVE form): a Broadcast Wave file is often named ".bwf" or
    // ".wave", or has no extension at all.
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
