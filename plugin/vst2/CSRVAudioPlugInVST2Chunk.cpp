// The framework's state chunk: the plug-in state document as XML text.
#include "CSRVAudioPlugInVST2.h"

#include "CSRVPlugInDSP.h"
#include "HostValue.h"
#include "StateDocumentXml.h"

#include <boost/property_tree/xml_parser.hpp>

#include <limits>
#include <sstream>

namespace
{
// Indent character and count, and encoding, of the chunk's XML text.
constexpr char kIndentCharacter = ' ';
constexpr std::size_t kIndentCount = 0;
constexpr char kEncoding[] = "utf-8";
} // namespace

VstInt32 CSRVAudioPlugInVST2::getChunk(void** data, bool)
{
    if (dspObject == nullptr)
    {
        return 0;
    }
    PluginStateDocument document;
    dspObject->GetStateDocument(document);
    dspObject->FilterStateDocument(document, false);
    std::ostringstream text;
    boost::property_tree::write_xml(
        text, document,
        boost::property_tree::xml_writer_make_settings<std::string>(kIndentCharacter, kIndentCount, kEncoding));
    const std::string xml = text.str();
    if (xml.empty() || xml.size() > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max()))
    {
        return 0;
    }
    // Made in full before the old buffer goes, so a failure leaves the host's last chunk valid.
    std::vector<char> next(xml.begin(), xml.end());
    chunk.swap(next);
    *data = chunk.data();
    return static_cast<VstInt32>(chunk.size());
}

VstInt32 CSRVAudioPlugInVST2::setChunk(const void* data, VstInt32 byteSize, bool isPreset)
{
    if (dspObject == nullptr || byteSize <= 0)
    {
        return 0;
    }
    PluginStateDocument document;
    try
    {
        // Too long or too deeply nested a text is refused like one that does not parse.
        document = readStateDocumentXml(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(byteSize)));
    }
    catch (const std::runtime_error&)
    {
        return 0;
    }
    dspObject->FilterStateDocument(document, true);
    dspObject->SetStateDocument(document);
    if (isPreset)
    {
        return 0;
    }
    // A bank also restores program 0. The document comes from outside: a child without a
    // readable index or value is skipped, values as setParameter takes them.
    const auto parameters = document.get_child_optional(StateDocumentPath::kParameters);
    if (!parameters)
    {
        return 0;
    }
    for (const auto& [childName, child] : *parameters)
    {
        try
        {
            const auto index = getClassic<int>(child, StateDocumentKey::kIndex);
            const std::optional<float> value = normalisedFromHost(getClassic<float>(child, StateDocumentKey::kValue));
            if (value)
            {
                StoreProgramValue(0, index, *value);
            }
        }
        catch (const boost::property_tree::ptree_error&)
        {
        }
    }
    return 0;
}
