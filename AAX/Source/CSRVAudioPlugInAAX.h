#pragma once

#include "AAX_CEffectParameters.h"
#include "CSRVAAXParamsIDsConverter.h"
#include "ISRVAAXEditorSink.h"
#include "PlugInInfoRecord.h"
#include "PluginStateDocument.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CSRVPlugInDSP;
class ParamDescriptor;

// The framework part of the AAX effect: binds one plug-in DSP object to the host. It defines the
// host parameters, carries values both ways, stores and restores the plug-in state as the chunk
// 'stch', and hands the host's notifications and format to the DSP object. A product class derives
// from it, creates the DSP object and the editor sink, attaches them (AttachDSPObject) and writes
// EffectInit from the steps below.
//
// Values. Host parameters ("MasterBypassID" and "par<index>" for every parameter of the DSP object)
// are the host's: a value set here goes to the host as a request, and the DSP object takes it when
// the host answers with UpdateParameterNormalizedValue. Status values (value indices with an
// identifier but no host parameter) go to the DSP object at once, and to the editor. Every value
// index the DSP object lists as changed in consequence is pushed the same way. Values from the host
// are clamped to 0 to 1; a NaN is refused (kErrorInvalidValue).
//
// Chunks. 'stch': the DSP object's state document as XML (indent 0, "utf-8") followed by three
// spaces, named "SRV State Chunk". The data GetChunkSize makes is kept and handed out by the
// GetChunk that follows, so a state that changes in between cannot make the data longer than the
// host's space. 'srdc': the DSP object's own bytes, taken only when their size matches.
//
// Rendering. The render procedures find the effect through context field 1, which every float
// parameter's packet fills with the effect's address (PostEffectAddressPacket); the Master Bypass
// reaches them through field 0. They call SetChannelsOnce and ProcessBlock.
//
// Threads: every operation here runs on the host's non-real-time threads, one at a time, except
// ProcessBlock, which runs on the real-time thread and alone uses the processing-change list. A
// value change lists its consequences on its own stack, so the status values ProcessBlock pushes
// (through SetParameterNormalizedValue and the lock-free identifier converter) share nothing with
// the host's calls; they reach the editor sink's ParameterChanged on the real-time thread (see
// ISRVAAXEditorSink). Neither path allocates or locks for a status value.
class CSRVAudioPlugInAAX : public mivoaax::AAX_CEffectParameters
{
public:
    // Identifiers of the two chunks.
    static constexpr mivoaax::ChunkId kStateChunkId = mivoaax::fourCharCode("stch");
    static constexpr mivoaax::ChunkId kDSPChunkId = mivoaax::fourCharCode("srdc");
    static constexpr const char* kStateChunkName = "SRV State Chunk";
    // What follows the XML in the state chunk.
    static constexpr const char* kStateChunkTail = "   ";
    // Largest difference of a parameter value that CompareActiveChunk still calls equal.
    static constexpr float kCompareTolerance = 5e-5f;
    // Value indices the converter names, and the size of both change lists until a DSP object
    // is attached.
    static constexpr std::int32_t kCapacity = 24;
    // The most consequences of one value change that are passed on (the DSP object lists at most
    // one per value it has, so a DSP object with more values is refused).
    static constexpr std::size_t kMaxListedChanges = 64;
    // Bytes of the track name the host time record keeps.
    static constexpr std::size_t kTrackNameBytes = 128;

    CSRVAudioPlugInAAX();

    // ---- The host's operations ----

    // 'AXtn': the track name goes to the DSP object in a zeroed host time record (first block, at
    // most kTrackNameBytes bytes, no terminator; bit 0 of flags set). Then the layer's handling.
    mivoaax::Result NotificationReceived(mivoaax::NotificationType type, const void* data,
                                         std::uint32_t sizeInBytes) override;
    // The layer's handling; for an identifier that is no host parameter, the DSP object's value
    // of the identifier's index (0 without one). Always kSuccess (kErrorNullObject without an
    // output).
    mivoaax::Result GetParameterNormalizedValue(const char* id, double* normalized) override;
    mivoaax::Result SetParameterNormalizedValue(const char* id, double normalized) override;
    mivoaax::Result UpdateParameterNormalizedValue(const char* id, double normalized,
                                                   mivoaax::ParameterUpdateSource source) override;

    // One chunk, 'stch', at every index.
    mivoaax::Result GetNumberOfChunks(std::int32_t* count) override;
    mivoaax::Result GetChunkIDFromIndex(std::int32_t index, mivoaax::ChunkId* id) override;
    // The size of the state chunk, whatever id (kErrorNoChunkObject without a DSP object).
    mivoaax::Result GetChunkSize(mivoaax::ChunkId id, std::uint32_t* sizeInBytes) override;
    // Another id than 'stch': kSuccess, chunk untouched. Without a DSP object kErrorNoChunkObject;
    // kErrorChunkSpace when the record's space is smaller than the chunk.
    mivoaax::Result GetChunk(mivoaax::ChunkId id, mivoaax::ChunkRecord* chunk) override;
    // 'stch': kErrorStateChunk when the XML does not parse or apply (the state stays as it was).
    // 'srdc': kSuccess in every case. Another id: the layer's handling. kErrorNoChunkObject without
    // a DSP object.
    mivoaax::Result SetChunk(mivoaax::ChunkId id, const mivoaax::ChunkRecord* chunk) override;
    // The chunk's XML (whatever its id) compared with the DSP object's parameters within
    // kCompareTolerance; a chunk that does not read gets the layer's answer.
    mivoaax::Result CompareActiveChunk(const mivoaax::ChunkRecord* chunk, bool* isEqual) override;

    // ---- The framework's own operations ----

    // Loads the preset, then pushes every parameter's value to the host.
    virtual void SelectProgram(std::int32_t number);
    // Pushes what the DSP object's GetExtraValues lists: kind 1 or 3 the listed indices, kind 2
    // every parameter (indices without identifier are skipped).
    virtual void OnEditorReply();
    // One block on the real-time thread: the host's tempo and whether it plays (each when the
    // transport answers) to the DSP object, its Process with the processing-change list, then every
    // listed index's value through SetParameterNormalizedValue (indices without identifier skipped).
    // inputs and outputs hold the DSP object's channel count of pointers to frames samples. Nothing
    // without a DSP object. Allocates nothing while the DSP object lists no change.
    virtual void ProcessBlock(float** inputs, float** outputs, std::int32_t frames) noexcept;
    // One block of an offline (AudioSuite) pass, on the host's offline thread: as ProcessBlock, but
    // the DSP object is told that the transport plays, whatever the host's transport says. The
    // passes see audio only while playing, and a host renders offline with its transport stopped
    // (or offers no transport to an offline instance at all).
    void ProcessOfflineBlock(float** inputs, float** outputs, std::int32_t frames) noexcept;
    // On the first call only (the flag is set even without a DSP object).
    virtual void SetChannelsOnce(std::int32_t inputs, std::int32_t outputs);
    virtual void SetBlockSizeOnce(std::int32_t frames);
    // The editor goes to the sink (null detaches it).
    virtual void SetEditor(CSRVGuiEditor* editor);
    // "UpdateParameterValues" in the text: every parameter's DSP value to the host (the layer's
    // request, bypassing this class's routing) and to the editor. Other texts do nothing.
    virtual void OnPlugInText(const std::string& text);
    // Does nothing.
    virtual void OnStateDocument(const PluginStateDocument& document, bool flag);

    CSRVPlugInDSP* GetDSPObject() const { return dspObject; }
    ISRVAAXEditorSink* GetEditorSink() const { return editorSink; }
    ISRV_AAXParamsIDsConverter& GetConverter() { return *converter; }
    bool AreChannelsSet() const { return channelsSet; }
    bool IsBlockSizeSet() const { return blockSizeSet; }

protected:
    ~CSRVAudioPlugInAAX() override;

    // Calls the DSP object's operation after SetTempo (ReservedQuery3); kSuccess.
    mivoaax::Result EffectInit() override;

    // Called by the product's constructor: the DSP object and sink it made (neither is owned
    // here), the processing-change list resized and zeroed to the DSP object's value slots, and
    // the sink handed to the DSP object. Throws std::length_error for a DSP object with more than
    // kMaxListedChanges values.
    void AttachDSPObject(CSRVPlugInDSP* dsp, ISRVAAXEditorSink* sink);

    // The steps of EffectInit that every product takes, in this order:
    // "MasterBypassID" ("Master Bypass"): boolean, default false, "bypass" / "on", two steps,
    // discrete, automatable; its packet, the int32 value, to context field 0. Answers the parameter.
    mivoaax::Parameter* AddMasterBypassParameter();
    // One float parameter "par<i>" per descriptor of the parameter info, for the DSP object's
    // parameter indices: the descriptor's name, its normalised default narrowed to float, linear
    // 0 to 1, number display, automatable; each one's packet (PostEffectAddressPacket) to context
    // field 1. Answers the identifiers added.
    std::vector<std::string> AddParameterFloats();
    // The host's sample rate to the DSP object, 48000 Hz without a controller or an answer.
    void ApplyHostSampleRate();
    // SetChannelsOnce(c, c) with c the host's input channel count, 1 without an answer.
    void ApplyHostChannels();
    // The start-up report's record: the current DSP algorithm object's sample rate (truncated)
    // and block size, the DSP object's input count and instanceCount. Zeroes without them.
    PlugInInfoRecord MakePlugInInfoRecord(std::int32_t instanceCount) const;

    // The packet generator of every float parameter: the packet becomes the 8-byte address of this
    // effect (as a CSRVAudioPlugInAAX), written only when it differs. The render procedures read it.
    mivoaax::Result PostEffectAddressPacket(const mivoaax::Parameter& parameter, mivoaax::Packet& packet);

    // The transport's tempo, and whether it plays, to the DSP object when the host's transport
    // answers (nothing without a DSP object). Real-time safe.
    void PassTransportTempo() noexcept;
    void PassTransportPlaying() noexcept;

    // Each listed index's current value through SetParameterNormalizedValue (indices without
    // identifier skipped).
    void PushValues(std::span<const int> indices);
    // Every parameter index of the DSP object (first index, parameter count).
    std::vector<int> ParameterIndices() const;

    CSRVPlugInDSP* dspObject = nullptr;           // attached by the product, not owned here
    ISRVAAXEditorSink* editorSink = nullptr;      // attached by the product, not owned here

private:
    // The DSP object's Process with the processing-change list, then every listed index's value
    // through SetParameterNormalizedValue.
    void ProcessAndPush(float** inputs, float** outputs, std::int32_t frames) noexcept;
    // The state document as chunk data: XML plus kStateChunkTail.
    std::string MakeStateChunkText();
    // The DSP object's SetParameter with a change list of this call's own, the editor told
    // (toEditor), then the listed values pushed. Real-time safe for status values (nothing is
    // allocated or locked on their way).
    void SetDSPValue(std::int32_t index, float normalised, bool toEditor);

    bool channelsSet = false;
    bool blockSizeSet = false;
    std::unique_ptr<CSRVAAXParamsIDsConverter> converter;
    std::int32_t capacity = kCapacity;
    std::vector<int> processingChanges;  // filled by the DSP object's Process (real-time path)
    int processingChangeCount = 0;
    mivoaax::PendingChunk pendingStateChunk;
};
