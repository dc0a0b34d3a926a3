#pragma once

#include "BKMivoDSP.h"
#include "CSRVMivoParamInfo.h"
#include "CSRVPlugInDSP.h"
#include "GAPlugInStuff4BK.h"
#include "ProductStatusValues.h"
#include "SessionParamRecord.h"
#include "UsageEventRecord.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The product's plug-in DSP object: the framework's plug-in DSP object with the correction DSP
// object (BKMivoDSP) under key 0, the product's parameter info and one usage-statistics client.
// Beyond the eight parameters it answers read-only status values (ProductStatusValues.h) through
// GetParameter, runs the analysis and correction passes on request, drops the correction result
// when a parameter changes, tells the editor when the loaded preset is first modified ("DPN"),
// keeps its own two-byte state (DSPChunk) and builds the settings texts MivoHost reports.
//
// Build differences (kValueIndexBase, ValueIndexBase.h): the AAX build numbers every value one
// higher, reports 24 values, lets any value of the pass-finished index set it, holds the DPN text
// back for 200 ms after a preset load, names its usage client "Mv6n Sonequal" on host "ProTools",
// and its pass operations leave passFinished alone.
//
// Messages: status changes go to the editor sink as ParameterChanged(index, value) (the editors
// read the value back through GetParameter), and the texts "DSP2GUIString" + "GAD" (analysis
// done), "GPD" (correction done) and "DPN" (preset modified). Nothing is sent without a sink.
//
// Threads: Process runs on the audio thread (MivoHost: its processing thread) and takes no lock.
// Parameter changes, preset loads, the pass operations and status reads come from the host's,
// the editor's and MivoHost's threads, which keep them from overlapping one another, but a
// parameter change or preset load may arrive while a pass is being fed on the audio thread: the
// value is stored at once, and the drop of the correction result waits for the pass's finish
// operation (dropping it mid-pass would end the correction in mid-programme). Editor statistics
// messages queue hits on the usage client, whose own thread sends them.
class CSRVMivoPlugInDSP : public CSRVPlugInDSP
{
public:
    // Parameters and status values in this build (GetNumValues, GetNumValueSlots).
    static constexpr int kValueCount = kValueIndexBase + kStatusValueEnd;
    // The AAX build (value indices from 1).
    static constexpr bool kAaxBuild = kValueIndexBase != 0;
    // The AAX build holds back the DPN text for this long after a preset load: the host echoes the
    // loaded values as parameter changes right after it.
    static constexpr std::uint32_t kPresetEchoQuietMs = 200;

    // The DSP object's own state: the last preset loaded by global number and whether a parameter
    // other than "Surr. Ch. Order" changed since. Stored by the bindings with the parameter values.
    struct DSPChunk
    {
        std::uint8_t chunkPresetNumber = 0;   // global preset number, cut to one byte
        std::uint8_t chunkPresetModified = 0; // 1 after the first change following the load
    };
    static_assert(sizeof(DSPChunk) == 2, "the DSP chunk is exactly two bytes");

    // Builds the correction DSP object (48000 Hz, 256 frames; its processors made by factory), the
    // parameter info and the usage client, and starts the client's timer thread. Throws
    // std::bad_alloc, boost::thread_resource_error (no thread for the client) and what the
    // measurement engines throw.
    explicit CSRVMivoPlugInDSP(LoudnessProcessorFactory factory = {});
    // With closedown enabled, sends the Closedown usage hit (at once, on this thread); queued hits
    // are dropped. No Process call may run.
    ~CSRVMivoPlugInDSP() override;

    // ---- Overridden operations, in the order of the framework's table ----

    // Parameters: the normalised value (0 without a descriptor). Status values: see
    // ProductStatusValues.h; reading kStatusRateSupported recomputes the correction DSP object's
    // flag. Any other index: 0.
    float GetParameter(int index) override;
    // Applies global preset number through its owner but keeps the owner's "Surr. Ch. Order";
    // drops the correction result; the DSP chunk names the preset, unmodified. A number that
    // names no preset (negative, or past the owner's store) changes nothing.
    void LoadPreset(int number) override;
    // The pass-finished index only sets passFinished (to value == 1; in the AAX build to true).
    // Any other index: a value that differs from GetParameter(index) drops the correction result
    // (at once, or at the running pass's finish); the first change of one of the eight parameters
    // (other than "Surr. Ch. Order") to another value after a preset load or DSP chunk restore
    // sends "DPN" and marks the preset modified; then the framework stores the value. Status
    // values, values set to what they are and a state document's own values modify no preset;
    // a status value handed back with its own value (the AAX effect's pushes, on the real-time
    // thread) allocates nothing and takes no lock.
    void SetParameter(int index, float normalised, int* changedIndices, int* changedCount) override;
    // The framework's channel change, then kStatusInputChannels to the editor. Answers 0.
    int SetChannels(int inputChannels, int outputChannels) override;
    // The correction DSP object processes the host's buffers directly (no copy); changedCount is
    // set to 0 first and receives the status indices the block changed. Real-time safe.
    void Process(float** inputs, float** outputs, int frames, int* changedIndices, int* changedCount) noexcept override;
    // The correction DSP object's data arrays: 0 and 1 the radar histories, 2 and 3 the pass
    // summaries (BKMivoDSP::GetDataArray).
    const float* GetDataArray(int kind, int& count) override;
    // BKMivoDSP::CopyDataArray: copied under the correction DSP object's lock.
    int CopyDataArray(int kind, std::vector<float>& buffer) override;
    int GetNumValues() override;
    int GetNumValueSlots() override;
    // The statistics texts "PaChMs<n>" (counts a change of parameter n) and "GAGenMes" with "AbSp"
    // (the about view was shown) or "PrLoad<label>" (a preset was loaded) answer the empty text;
    // every other text goes to the framework.
    std::string HandleEditorMessage(const std::string& text) override;
    // The two bytes of DSPChunk, owned by this object; size 2.
    const unsigned char* GetDSPChunk(int& size) override;
    // Only a size of 2 whose preset number names a preset is taken: preset number and modified
    // flag, as the next change's DPN rule sees them.
    void SetDSPChunk(const unsigned char* bytes, int size) override;
    // Restores a stored state: setValues sets the parameter values (the binding's own way), then
    // the DSP chunk (dspBytes, dspSize; null: none) is taken. When SetDSPChunk takes it, the values
    // are the state's own and send no "DPN": the chunk says whether its preset was modified, and
    // a "DPN" the editor already holds would show "-" over the restored preset's name. Without a
    // chunk it takes, the values count as changes (the first one to another value sends "DPN").
    void RestoreState(const std::function<void()>& setValues, const unsigned char* dspBytes, int dspSize);
    // Passes see audio only while playing (BKMivoDSP::SetActive). Answers true.
    bool SetTransportPlaying(bool playing) override;
    // The preset a restored DSP chunk names, so the editor's preset menu marks the preset a
    // restored session chose; once the framework's own selection moves on (a preset loaded or
    // saved as new), that selection.
    int GetSelectedPresetNumber() override;

    // ---- The passes (MivoHost's command channel, the AudioSuite processor) ----
    // Each does nothing at a sample rate other than 44100, 48000 or 96000 Hz.

    // A new analysis over a programme of frames frames (new processor, measurements cleared).
    void StartAnalysisPass(int frames);
    // The correction pass on the processor of the last analysis start.
    void StartCorrectionPass();
    // Fetch the pass's results ("GAD" / "GPD" to the editor); then a correction-result drop that
    // a change during the pass asked for.
    void FinishAnalysisPass();
    void FinishCorrectionPass();
    // Clears both passes' results and measurements.
    void ResetResults();
    // Stores the analysis status MivoHost shows (16: 1.0 ready, 0.6666667 refused, ...).
    void SetAnalysisStatus(float status);
    // The correction's latency in frames at the current rate: 29 at 44100 Hz, 31 at 48000 Hz,
    // 61 at 96000 Hz, 0 at any other rate.
    int GetLatency();

    // ---- Usage statistics ----

    // Brings the usage records' values (plain units, as the correction computes them) and the
    // client's preset name and modified flag up to date.
    void RefreshUsageValues();
    // "Preset Name: <name>[*] | ParamValues: <v>; ..." (the name only for a factory preset), and
    // the same with " | ParamChangesNumber: <n>; ..."; empty without a usage client.
    std::string GetSettingsText();
    std::string GetSettingsTextFull();

    // Set by the AAX effect: the Closedown hit goes out when this object is destroyed.
    void EnableClosedown() { closedownEnabled = true; }
    bool IsClosedownEnabled() const { return closedownEnabled; }

    // Product DSP objects alive in this process.
    static int GetInstanceCount() { return instanceCount.load(); }

    GAPlugInStuff4BK* GetUsageClient() const { return usageClient.get(); }
    const std::vector<SessionParamRecord>& GetUsageParams() const { return usageParams; }
    BKMivoDSP* GetCorrectionDSP() const { return correction; }
    bool IsPassFinished() const { return passFinished.load(); }

protected:
    // Every hit of this object goes to the usage client through here.
    virtual void EnqueueUsageHit(const UsageEventRecord& hit);

private:
    // ParameterChanged(statusIndex(status), value) to the sink, when there is one.
    void NotifyStatus(ProductStatus status, float value);
    void SendEditorText(const char* key);
    // BKMivoDSP::ResetResults(true) with notifications 15 and 17; while a pass runs, noted for its
    // finish operation instead.
    void DropCorrectionResult();
    void DropCorrectionResultNow();
    // The end of a pass: a drop noted during it is made now.
    void ApplyDeferredDrop();
    // A finish operation: endPass fetches the results, then the deferred drop, doneText to the
    // editor, passStatus and StatusPassFinished notified.
    void FinishPass(void (BKMivoDSP::*endPass)(), const char* doneText, ProductStatus passStatus);
    bool PresetEchoQuietOver() const;
    // One of the eight parameters (not a status value).
    static bool IsProductParameter(int index);
    // The first change of a parameter after a preset load or restore: "DPN" and the modified flag.
    void MarkPresetModified(int index);
    // SetDSPChunk takes these bytes: two, naming a preset.
    bool TakesDSPChunk(const unsigned char* bytes, int size);
    std::string BuildSettingsText(bool withChanges);
    void CountParameterChange(const std::string& text, std::size_t keyAt);
    void QueueStatisticsHit(const std::string& text);

    std::uint32_t lastPresetLoadTick = 0;   // tick count (ms) of the last LoadPreset
    bool loadingPreset = false;             // a preset is being applied
    std::atomic<bool> modifiedNotified{false}; // "DPN" sent since the last preset load or restore
    // The framework's selected preset number when a DSP chunk was restored, -1 when none was
    // restored since the last preset load: while the framework's selection stays there, the
    // restored chunk names the selected preset.
    std::atomic<int> selectionAtRestore{-1};
    std::atomic<bool> passFinished{true};   // no pass started since the last finished (status 20)
    bool closedownEnabled = false;          // send the Closedown hit on destruction
    DSPChunk dspChunk;                      // preset number and modified flag
    std::unique_ptr<GAPlugInStuff4BK> usageClient;
    std::vector<SessionParamRecord> usageParams; // per parameter, id order
    std::unique_ptr<CSRVMivoParamInfo> ownParamInfo; // behind the framework's paramInfo
    BKMivoDSP* correction = nullptr;        // the object under key 0, owned by the framework
    // A pass is being fed (from its start to its finish operation), and a parameter change or
    // preset load during it asked for the correction result to be dropped at the finish.
    std::atomic<bool> passRunning{false};
    std::atomic<bool> dropAfterPass{false};

    static std::atomic<int> instanceCount;
};
