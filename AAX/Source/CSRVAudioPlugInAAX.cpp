/*
 * Binds one plug-in DSP object to the AAX parameter layer. Host parameter changes go through the
 * layer and reach the DSP object in UpdateParameterNormalizedValue. Values with an identifier but
 * no host parameter go straight to the DSP object through SetDSPValue, and each value the DSP
 * object lists as changed re-enters SetParameterNormalizedValue. State is saved as XML built by
 * MakeStateChunkText, kept in pendingStateChunk between GetChunkSize and GetChunk, and checked for
 * bounds and well-formedness before SetChunk or CompareActiveChunk use it. Most methods return
 * early or report an error until AttachDSPObject supplies a DSP object.
 */
#include "CSRVAudioPlugInAAX.h"

#include "CSRVPlugInDSP.h"
#include "HostTimeInfo.h"
#include "ParamDescriptor.h"
#include "StateDocumentXml.h"

#include <boost/property_tree/detail/rapidxml.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

using namespace mivoaax;

namespace
{
// Used by ApplyHostSampleRate when there is no controller or it does not answer.
constexpr double kDefaultSampleRateHz = 48000.0;
// Fallback for ApplyHostChannels, whose resulting count is passed as both the input and the output
// count.
constexpr StemFormat kDefaultStemFormat = AAX_eStemFormat_Mono;
// OnPlugInText searches for this as a substring, so any text containing it triggers the full push.
constexpr char kUpdateParameterValues[] = "UpdateParameterValues";
constexpr char kMasterBypassName[] = "Master Bypass";
constexpr char kBypassText[] = "bypass";
constexpr char kOnText[] = "on";
// Bit 0 of the time record's flags: the first block holds the track name.
constexpr std::uint32_t kTrackNameFlag = 1;

// Values from the host: NaN refused, the rest clamped to 0 to 1.
bool hostValue(double value, double& clamped)
{
    // Every comparison with NaN is false, so std::clamp would pass NaN through; it is refused
    // first. Otherwise 1.7 becomes 1.0 and -0.2 becomes 0.0.
    if (std::isnan(value))
    {
        return false;
    }
    clamped = std::clamp(value, 0.0, 1.0);
    return true;
}

// The property tree's XML reader takes closing tags that do not match their opening tags, and an
// empty text as an empty document; a chunk must be well-formed XML with a root element. Throws
// when it is not.
void checkWellFormed(std::string_view bytes)
{
    namespace rapidxml = boost::property_tree::detail::rapidxml;
    // rapidxml reads up to a terminating zero, which a string_view need not carry, so the bytes
    // are copied and a zero is appended.
    std::vector<char> text(bytes.begin(), bytes.end());
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<rapidxml::parse_validate_closing_tags | rapidxml::parse_non_destructive>(text.data());
    // Input with no element, such as empty or whitespace-only text, parses but leaves no first
    // node.
    if (document.first_node() == nullptr)
    {
        throw std::runtime_error("a state chunk without a root element");
    }
}

// Throws for a text out of a state document's bounds (StateDocumentXml.h), before either reader
// (both recursive) sees it, and for one that is not well-formed.
PluginStateDocument parseStateXml(std::string_view bytes)
{
    checkStateDocumentBounds(bytes);
    checkWellFormed(bytes);
    // The text is read twice: rapidxml only validates it, and the returned document comes from the
    // property-tree reader.
    return readStateDocumentXml(bytes);
}
} // namespace

// processingChanges starts as kCapacity zeros, so a buffer exists until AttachDSPObject resizes
// it.
CSRVAudioPlugInAAX::CSRVAudioPlugInAAX()
    : converter(std::make_unique<CSRVAAXParamsIDsConverter>(kCapacity)),
      processingChanges(kCapacity, 0)
{
}

CSRVAudioPlugInAAX::~CSRVAudioPlugInAAX() = default;

void CSRVAudioPlugInAAX::AttachDSPObject(CSRVPlugInDSP* dsp, ISRVAAXEditorSink* sink)
{
    // Both pointers are stored before the null check, so attaching a null DSP object still
    // replaces the sink.
    dspObject = dsp;
    editorSink = sink;
    if (dsp == nullptr)
    {
        return;
    }
    // SetDSPValue lists a value's consequences on its caller's stack, one list per call.
    if (dsp->GetNumValues() > static_cast<int>(kMaxListedChanges))
    {
        throw std::length_error("more values than a change list holds");
    }
    // A negative slot count becomes zero. ProcessAndPush later clamps the count Process reports to
    // this size.
    processingChanges.assign(static_cast<std::size_t>(std::max(dsp->GetNumValueSlots(), 0)), 0);
    processingChangeCount = 0;
    dsp->SetEditorSink(sink);
}

// ---- Notifications ----

Result CSRVAudioPlugInAAX::NotificationReceived(NotificationType type, const void* data, std::uint32_t sizeInBytes)
{
    if (type == kNotificationTrackName && dspObject != nullptr)
    {
        // Zero-initialised, so the bytes after the name stay zero and no other field carries an
        // earlier value.
        HostTimeInfo info{};
        static_assert(sizeof info.firstBlock == kTrackNameBytes);
        // The name up to its terminator, if the host sent one, and never beyond the block.
        const char* name = static_cast<const char*>(data);
        // The bound is the smaller of the host's size and 128. For example, "Vox" sent in 6 bytes
        // gives 3, and 200 unterminated bytes give 128.
        const std::size_t length = name == nullptr ? 0 : strnlen(name, std::min<std::size_t>(sizeInBytes, kTrackNameBytes));
        if (length > 0)
        {
            std::memcpy(info.firstBlock.data(), name, length);
        }
        // The flag is set even for a null or empty name, so the DSP object then receives an empty
        // track name.
        info.flags |= kTrackNameFlag;
        dspObject->SetTimeInfo(info);
    }
    // Every notification, including the track name, still reaches the layer.
    return AAX_CEffectParameters::NotificationReceived(type, data, sizeInBytes);
}

// ---- Values ----

Result CSRVAudioPlugInAAX::GetParameterNormalizedValue(const char* id, double* normalized)
{
    if (normalized == nullptr)
    {
        return kErrorNullObject;
    }
    // The layer answers host parameters; only when it fails is the identifier looked up as a DSP
    // value index.
    if (AAX_CEffectParameters::GetParameterNormalizedValue(id, normalized) == kSuccess)
    {
        return kSuccess;
    }
    const std::int32_t index = converter->IDToIndex(id);
    *normalized = dspObject == nullptr || index < 0 ? 0.0 : static_cast<double>(dspObject->GetParameter(index));
    return kSuccess;
}

Result CSRVAudioPlugInAAX::SetParameterNormalizedValue(const char* id, double normalized)
{
    double value = 0.0;
    // The NaN check comes before the identifier check, so a null identifier with NaN reports
    // kErrorInvalidValue.
    if (!hostValue(normalized, value))
    {
        return kErrorInvalidValue;
    }
    if (id == nullptr)
    {
        return kErrorNullObject;
    }
    // Host parameters: a request to the host, which answers with UpdateParameterNormalizedValue.
    if (parameterManager().find(id) != nullptr)
    {
        // The layer's result is ignored; the DSP object sees the value only when the host calls
        // UpdateParameterNormalizedValue.
        AAX_CEffectParameters::SetParameterNormalizedValue(id, value);
        return kSuccess;
    }
    if (dspObject == nullptr)
    {
        // A status value with no DSP object attached is accepted and dropped.
        return kSuccess;
    }
    // Status values: straight to the DSP object and the editor.
    const std::int32_t index = converter->IDToIndex(id);
    if (index < 0)
    {
        return kErrorUnknownParameter;
    }
    try
    {
        // toEditor is true here because only this path shows status values in the editor.
        SetDSPValue(index, static_cast<float>(value), true);
    }
    catch (...)
    {
        // Any exception from the DSP object or the sink becomes kErrorNullObject.
        return kErrorNullObject;
    }
    return kSuccess;
}

Result CSRVAudioPlugInAAX::UpdateParameterNormalizedValue(const char* id, double normalized,
                                                          ParameterUpdateSource source)
{
    const Result result = AAX_CEffectParameters::UpdateParameterNormalizedValue(id, normalized, source);
    // The parameter is looked up only after the layer accepted the update. The DSP object then
    // gets the parameter's stored value, not the argument.
    const Parameter* parameter = result == kSuccess ? parameterManager().find(id) : nullptr;
    if (dspObject == nullptr || parameter == nullptr)
    {
        return result;
    }
    const std::int32_t index = converter->IDToIndex(id);
    if (index < 0)
    {
        // The Master Bypass is the host's and the render procedure's alone.
        return result;
    }
    try
    {
        // toEditor is false: this path does not notify the editor sink.
        SetDSPValue(index, static_cast<float>(parameter->normalizedValue()), false);
    }
    catch (...)
    {
        return kErrorNullObject;
    }
    return result;
}

void CSRVAudioPlugInAAX::SetDSPValue(std::int32_t index, float normalised, bool toEditor)
{
    // The list lives on the caller's stack: status pushes from the real-time thread come through
    // here beside the host's own value changes, and every push below may set values in turn.
    std::array<int, kMaxListedChanges> changed{};
    int changedCount = 0;
    dspObject->SetParameter(index, normalised, changed.data(), &changedCount);
    // Negative counts become 0 and counts above 64 become 64, so the span never reads past the
    // array.
    const auto listed = static_cast<std::size_t>(std::clamp<int>(changedCount, 0, static_cast<int>(changed.size())));
    if (toEditor && editorSink != nullptr)
    {
        // The editor sees the requested value before any of its consequences are pushed.
        editorSink->ParameterChanged(index, normalised);
    }
    // Each pushed status value re-enters SetDSPValue with a fresh stack list, so a chain of
    // dependent values recurses one level per link.
    PushValues(std::span<const int>(changed.data(), listed));
}

void CSRVAudioPlugInAAX::PushValues(std::span<const int> indices)
{
    for (const int index : indices)
    {
        const char* id = converter->IndexToID(index);
        // An index without an identifier yields an empty text and is skipped.
        if (id[0] != '\0')
        {
            SetParameterNormalizedValue(id, static_cast<double>(dspObject->GetParameterNormalised(index)));
        }
    }
}

std::vector<int> CSRVAudioPlugInAAX::ParameterIndices() const
{
    std::vector<int> indices;
    if (dspObject != nullptr)
    {
        // The indices are contiguous: first 3 with count 4 gives 3, 4, 5, 6.
        const int first = dspObject->GetFirstParameterIndex();
        for (int i = 0; i < dspObject->GetParameterCount(); ++i)
        {
            indices.push_back(first + i);
        }
    }
    return indices;
}

// ---- Chunks ----

Result CSRVAudioPlugInAAX::GetNumberOfChunks(std::int32_t* count)
{
    if (count == nullptr)
    {
        return kErrorNullObject;
    }
    *count = 1;
    return kSuccess;
}

Result CSRVAudioPlugInAAX::GetChunkIDFromIndex(std::int32_t, ChunkId* id)
{
    if (id == nullptr)
    {
        return kErrorNullObject;
    }
    *id = kStateChunkId;
    return kSuccess;
}

std::string CSRVAudioPlugInAAX::MakeStateChunkText()
{
    PluginStateDocument document;
    dspObject->GetStateDocument(document);
    // Saving filters with false; SetChunk and CompareActiveChunk filter with true after parsing.
    dspObject->FilterStateDocument(document, false);
    std::ostringstream xml;
    // Indent character ' ' repeated 0 times, so the XML has no indentation.
    boost::property_tree::write_xml(xml, document,
                                    boost::property_tree::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
    // The three-space tail is counted in the size reported to the host.
    return xml.str() + kStateChunkTail;
}

Result CSRVAudioPlugInAAX::GetChunkSize(ChunkId, std::uint32_t* sizeInBytes)
{
    if (sizeInBytes == nullptr)
    {
        return kErrorNullObject;
    }
    if (dspObject == nullptr)
    {
        return kErrorNoChunkObject;
    }
    try
    {
        std::string text = MakeStateChunkText();
        *sizeInBytes = static_cast<std::uint32_t>(text.size());
        // Kept so that the next GetChunk hands out exactly the bytes whose size was just reported.
        pendingStateChunk.keep(kStateChunkId, std::move(text));
    }
    catch (...)
    {
        return kErrorNullObject;
    }
    return kSuccess;
}

Result CSRVAudioPlugInAAX::GetChunk(ChunkId id, ChunkRecord* chunk)
{
    if (id != kStateChunkId)
    {
        // Any other id answers kSuccess and leaves the record untouched.
        return kSuccess;
    }
    if (chunk == nullptr)
    {
        return kErrorNullObject;
    }
    if (dspObject == nullptr)
    {
        return kErrorNoChunkObject;
    }
    try
    {
        // take removes the kept text. Without one, for example a GetChunk with no GetChunkSize
        // before it, the text is built anew.
        std::optional<std::string> text = pendingStateChunk.take(kStateChunkId);
        return writeChunk(*chunk, kStateChunkId, kStateChunkName, text ? *text : MakeStateChunkText());
    }
    catch (...)
    {
        return kErrorNullObject;
    }
}

Result CSRVAudioPlugInAAX::SetChunk(ChunkId id, const ChunkRecord* chunk)
{
    if (chunk == nullptr)
    {
        return kErrorNullObject;
    }
    if (id == kStateChunkId)
    {
        // Cleared first, before any check can return, so a text kept from an earlier GetChunkSize
        // is never handed out after a restore.
        pendingStateChunk.clear();
        if (dspObject == nullptr)
        {
            return kErrorNoChunkObject;
        }
        const std::optional<std::string_view> bytes = chunkBytes(*chunk);
        if (!bytes)
        {
            // Record bytes that chunkBytes cannot provide are reported like a bad document.
            return kErrorStateChunk;
        }
        try
        {
            // Parsing, filtering and applying share one try block, so a failure in any of them
            // returns kErrorStateChunk.
            PluginStateDocument tree = parseStateXml(*bytes);
            dspObject->FilterStateDocument(tree, true);
            dspObject->SetStateDocument(PluginStateDocument(tree));
        }
        catch (...)
        {
            return kErrorStateChunk;
        }
        return kSuccess;
    }
    if (id == kDSPChunkId)
    {
        if (dspObject != nullptr)
        {
            int size = 0;
            // Called only for its size output. For example, with a DSP size of 512, a 512-byte
            // record is applied and a 500-byte one is ignored; both answer kSuccess.
            dspObject->GetDSPChunk(size);
            const std::optional<std::string_view> bytes = chunkBytes(*chunk);
            if (size != 0 && bytes && size == chunk->sizeInBytes)
            {
                dspObject->SetDSPChunk(chunk->data, size);
            }
        }
        return kSuccess;
    }
    // Ids other than 'stch' and 'srdc' go to the layer.
    return AAX_CEffectParameters::SetChunk(id, chunk);
}

Result CSRVAudioPlugInAAX::CompareActiveChunk(const ChunkRecord* chunk, bool* isEqual)
{
    if (chunk == nullptr || isEqual == nullptr)
    {
        return kErrorNullObject;
    }
    *isEqual = false;
    const std::optional<std::string_view> bytes = chunkBytes(*chunk);
    if (dspObject != nullptr && bytes)
    {
        try
        {
            PluginStateDocument tree = parseStateXml(*bytes);
            dspObject->FilterStateDocument(tree, true);
            // get_child throws when the document has no parameters path; the catch below then
            // falls back to the layer.
            for (const auto& [key, entry] : tree.get_child(StateDocumentPath::kParameters))
            {
                const auto index = getClassic<unsigned>(entry, StateDocumentKey::kIndex);
                const auto value = getClassic<float>(entry, StateDocumentKey::kValue);
                // Example: chunk 0.50000 against DSP 0.50004 differs by 4e-5, within 5e-5, so it
                // is equal; 0.5001 is not.
                if (std::fabs(value - dspObject->GetParameter(static_cast<int>(index))) > kCompareTolerance)
                {
                    return kSuccess;
                }
            }
            *isEqual = true;
            return kSuccess;
        }
        catch (...)
        {
        }
    }
    // Reached when there is no DSP object, the bytes do not read, or parsing or lookup threw.
    return AAX_CEffectParameters::CompareActiveChunk(chunk, isEqual);
}

// ---- Set-up ----

Result CSRVAudioPlugInAAX::EffectInit()
{
    if (dspObject != nullptr)
    {
        dspObject->ReservedQuery3();
    }
    return kSuccess;
}

Parameter* CSRVAudioPlugInAAX::AddMasterBypassParameter()
{
    Parameter* bypass = parameterManager().add(
        makeBooleanParameter(kMasterBypassID, kMasterBypassName, false, kBypassText, kOnText, true));
    // No packet is registered when add returns null.
    if (bypass != nullptr)
    {
        registerPacket(kMasterBypassID, kFieldMasterBypass, generateSingleValuePacket);
    }
    return bypass;
}

Result CSRVAudioPlugInAAX::PostEffectAddressPacket(const Parameter&, Packet& packet)
{
    // The render procedures turn the address back into this type, whatever the product class.
    void* const address = static_cast<CSRVAudioPlugInAAX*>(this);
    static_assert(sizeof address == 8, "context field 1 holds 8 bytes");
    // The packet is rewritten only when its size or its stored address differs.
    if (packet.sizeInBytes() != sizeof address || packet.read<void*>() != address)
    {
        packet.write(address);
    }
    return kSuccess;
}

std::vector<std::string> CSRVAudioPlugInAAX::AddParameterFloats()
{
    std::vector<std::string> added;
    const ISRVParamInfoInterface* info = dspObject == nullptr ? nullptr : dspObject->GetParamInfo();
    if (info == nullptr)
    {
        return added;
    }
    for (const int index : ParameterIndices())
    {
        const ParamDescriptor* descriptor = info->GetDescriptor(index);
        const char* id = converter->IndexToID(index);
        // Indices without a descriptor or an identifier get no host parameter.
        if (descriptor == nullptr || id[0] == '\0')
        {
            continue;
        }
        if (parameterManager().add(makeFloatParameter(id, descriptor->name,
                                                      static_cast<float>(descriptor->normalisedDefault), 0.0f, 1.0f,
                                                      true)) != nullptr)
        {
            // The generator captures this, so it is valid only while the effect exists.
            registerPacket(id, kFieldEffectAddress,
                           [this](const Parameter& parameter, Packet& packet) { return PostEffectAddressPacket(parameter, packet); });
            // Only identifiers the manager accepted are returned.
            added.emplace_back(id);
        }
    }
    return added;
}

void CSRVAudioPlugInAAX::ApplyHostSampleRate()
{
    double rateHz = kDefaultSampleRateHz;
    if (IController* host = controller())
    {
        double answered = 0.0;
        if (host->GetSampleRate(&answered) == kSuccess)
        {
            // The host's answer replaces the default only on kSuccess.
            rateHz = answered;
        }
    }
    if (dspObject != nullptr)
    {
        dspObject->SetSampleRate(rateHz);
    }
}

void CSRVAudioPlugInAAX::ApplyHostChannels()
{
    StemFormat format = kDefaultStemFormat;
    if (IController* host = controller())
    {
        StemFormat answered = 0;
        if (host->GetInputStemFormat(&answered) == kSuccess)
        {
            format = answered;
        }
    }
    const std::int32_t channels = stemChannelCount(format);
    // Has no effect if the render procedures or an earlier call already set the channels.
    SetChannelsOnce(channels, channels);
}

PlugInInfoRecord CSRVAudioPlugInAAX::MakePlugInInfoRecord(std::int32_t instanceCount) const
{
    PlugInInfoRecord record;
    record.instanceNumber = instanceCount;
    if (dspObject == nullptr)
    {
        return record;
    }
    if (const CSRVDSPAlgInterface* current = dspObject->GetCurrentDSP())
    {
        const double rateHz = current->GetSampleRate();
        // Truncated as the report has always shown it; a rate outside int32 reads 0.
        record.sampleRateHz = std::isfinite(rateHz) && std::fabs(rateHz) < 2147483647.0 ? static_cast<std::int32_t>(rateHz) : 0;
        record.bufferSizeFrames = current->GetBlockSize();
    }
    // Filled even when there is no current DSP algorithm object.
    record.channelCount = dspObject->GetNumInputs();
    return record;
}

// ---- The framework's own operations ----

void CSRVAudioPlugInAAX::SelectProgram(std::int32_t number)
{
    if (dspObject == nullptr)
    {
        return;
    }
    dspObject->LoadPreset(number);
    // After the preset loads, every parameter is pushed; host parameters become requests to the
    // host.
    PushValues(ParameterIndices());
}

void CSRVAudioPlugInAAX::OnEditorReply()
{
    if (dspObject == nullptr)
    {
        return;
    }
    std::vector<int> indices;
    int kind = 0;
    dspObject->GetExtraValues(indices, kind);
    // Any other kind, such as 0, pushes nothing.
    if (kind == 1 || kind == 3)
    {
        PushValues(indices);
    }
    else if (kind == 2)
    {
        PushValues(ParameterIndices());
    }
}

void CSRVAudioPlugInAAX::ProcessBlock(float** inputs, float** outputs, std::int32_t frames) noexcept
{
    if (dspObject == nullptr)
    {
        return;
    }
    // Tempo, then playing state, reach the DSP object before Process runs on this block.
    PassTransportTempo();
    PassTransportPlaying();
    ProcessAndPush(inputs, outputs, frames);
}

void CSRVAudioPlugInAAX::ProcessOfflineBlock(float** inputs, float** outputs, std::int32_t frames) noexcept
{
    if (dspObject == nullptr)
    {
        return;
    }
    PassTransportTempo();
    dspObject->SetTransportPlaying(true);
    ProcessAndPush(inputs, outputs, frames);
}

void CSRVAudioPlugInAAX::PassTransportTempo() noexcept
{
    double tempoBpm = 0.0;
    // If the transport does not answer, the DSP object keeps its previous tempo.
    if (ITransport* host = transport(); host != nullptr && dspObject != nullptr && host->GetCurrentTempo(&tempoBpm) == kSuccess)
    {
        dspObject->SetTempo(tempoBpm);
    }
}

void CSRVAudioPlugInAAX::PassTransportPlaying() noexcept
{
    bool playing = false;
    if (ITransport* host = transport(); host != nullptr && dspObject != nullptr && host->IsTransportPlaying(&playing) == kSuccess)
    {
        dspObject->SetTransportPlaying(playing);
    }
}

void CSRVAudioPlugInAAX::ProcessAndPush(float** inputs, float** outputs, std::int32_t frames) noexcept
{
    // Reset each block, so a count from the previous block is never reused.
    processingChangeCount = 0;
    dspObject->Process(inputs, outputs, frames, processingChanges.data(), &processingChangeCount);
    // For example, if Process reports 30 changes with 24 slots, only the first 24 are pushed.
    const int listed = std::clamp<int>(processingChangeCount, 0, static_cast<int>(processingChanges.size()));
    for (int i = 0; i < listed; ++i)
    {
        const int index = processingChanges[static_cast<std::size_t>(i)];
        const char* id = converter->IndexToID(index);
        if (id[0] != '\0')
        {
            // Host parameters become requests to the host; status values go through SetDSPValue on
            // the real-time thread.
            SetParameterNormalizedValue(id, static_cast<double>(dspObject->GetParameter(index)));
        }
    }
}

void CSRVAudioPlugInAAX::SetChannelsOnce(std::int32_t inputs, std::int32_t outputs)
{
    if (channelsSet)
    {
        return;
    }
    // The flag is set before the null check, so a later call with a DSP object still does nothing.
    channelsSet = true;
    if (dspObject != nullptr)
    {
        dspObject->SetChannels(inputs, outputs);
    }
}

void CSRVAudioPlugInAAX::SetBlockSizeOnce(std::int32_t frames)
{
    if (blockSizeSet)
    {
        return;
    }
    blockSizeSet = true;
    if (dspObject != nullptr)
    {
        dspObject->SetBlockSize(frames);
    }
}

void CSRVAudioPlugInAAX::SetEditor(CSRVGuiEditor* editor)
{
    if (editorSink != nullptr)
    {
        // A null editor is passed on to the sink as well.
        editorSink->SetEditor(editor);
    }
}

void CSRVAudioPlugInAAX::OnPlugInText(const std::string& text)
{
    if (dspObject == nullptr || text.find(kUpdateParameterValues) == std::string::npos)
    {
        return;
    }
    for (const int index : ParameterIndices())
    {
        const float value = dspObject->GetParameter(index);
        // The layer's own call, so no SetDSPValue runs and no consequences are pushed.
        AAX_CEffectParameters::SetParameterNormalizedValue(converter->IndexToID(index), value);
        if (editorSink != nullptr)
        {
            editorSink->ParameterChanged(index, value);
        }
    }
}

void CSRVAudioPlugInAAX::OnStateDocument(const PluginStateDocument&, bool)
{
}
