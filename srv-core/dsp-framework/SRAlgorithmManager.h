#pragma once

#include "AlgorithmFactory.h"
#include "ModeTable.h"
#include "SRAlgorithmInterface.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AlgoBase;
class AlgorithmBase;
class BlocksAux;
class SRRingBuffer;

// The façade of the DSP block framework. A client selects an algorithm and a
// mode by name, chooses how parameter changes are applied, sets the sample
// rate, starts and stops streaming, sets and reads block parameters by block
// instance name and parameter name, and runs audio through the algorithm.
//
// The manager owns the current algorithm, the algorithm factory, the mode
// table and the command ring. The factory and the mode table come from the
// family of algorithms the manager serves; without them it knows no names.
//
// Parameter-update strategies (SetParameterUpdateStrategy):
//   0  undefined (initial): parameter, mode, algorithm and streaming calls are refused;
//   1  queued: while streaming, SetParameter and SetMode push a command into
//      the ring and return; the run loop applies it between frames
//      (ProcessCommandQueue). When not streaming they apply at once;
//   any other value (2 by convention): applied at once on the calling thread.
//
// Failures are thrown as const char* texts naming the operation and the
// condition; errors of the layers below (block lookup, parameter registry,
// factory, lifecycle passes, full ring, value streams, a block's refusal of a
// mode entry) reach the caller unchanged.
//
// Ownership of values: every SRDataObject pointer handed to SetParameter or
// SetParameterDirect belongs to the manager from the call on, also when the
// call throws; the caller must not use or free it afterwards.
//
// Threads: the manager takes no lock of its own. Under strategy 1 any number
// of control threads may call SetParameter and SetMode while one processing
// thread runs ProcessFloat or ProcessDouble. Every other operation is called
// from one thread at a time and never while ProcessFloat or ProcessDouble
// runs. Under strategy 2 changes run on the caller's thread, so the caller
// keeps them apart from processing.
class SRAlgorithmManager final : public SRAlgorithmInterface
{
public:
    enum ParameterUpdateStrategy : int
    {
        kStrategyUndefined = 0,
        kStrategyQueued = 1,
        kStrategyDirect = 2,
    };

    // Capacity of the command ring in entries; one stays free, so 9999 changes fit.
    static constexpr int kCommandRingEntries = 10000;

    // A null factory or mode table is replaced by an empty one.
    explicit SRAlgorithmManager(std::unique_ptr<AlgorithmFactory> factory = nullptr,
                                std::unique_ptr<ModeTable> modeTable = nullptr);
    // Destroys the BlocksAux, the algorithm, the mode table, the factory and
    // the ring (and with it the changes still queued). Does not stop streaming.
    ~SRAlgorithmManager();

    SRAlgorithmManager(const SRAlgorithmManager&) = delete;
    SRAlgorithmManager& operator=(const SRAlgorithmManager&) = delete;

    // Channel counts of the current algorithm; -1 without algorithm.
    int GetNumInputChannels() override;
    int GetNumOutputChannels() override;

    // Stores the strategy without check. An algorithm set afterwards polls the
    // command queue only when the strategy is 1 at the time it is set.
    void SetParameterUpdateStrategy(int strategy) override;
    int GetParameterUpdateStrategy() const { return strategy_; }

    // Takes ownership of value. Queued (strategy 1 while streaming) or applied
    // at once through SetParameterDirect. Refusals: strategy 0, no algorithm,
    // a full ring; the change is then lost and the value freed.
    void SetParameter(const std::string& blockName, const std::string& parameterName, SRDataObject* value) override;
    // Takes ownership of value and hands it to the block's data parameter,
    // whose change callback runs on this thread. Refused while no usable
    // algorithm is set; errors of the block lookup and the registry propagate.
    void SetParameterDirect(const std::string& blockName, const std::string& parameterName,
                            SRDataObject* value) override;
    // The parameter's current value, owned by the block; null while no usable
    // algorithm is set. An unknown block or parameter throws.
    const SRDataObject* GetParameter(const std::string& blockName, const std::string& parameterName) override;
    // The stored property value, owned by the block; null on any error.
    const SRDataObject* GetParmProperty(const std::string& blockName, const std::string& parameterName,
                                        const std::string& propertyName) override;
    // Appends (block instance name, parameter name) for every block in list
    // order and every parameter without '$' in name order; nothing without algorithm.
    void GetParameterNames(std::vector<std::pair<std::string, std::string>>& names) override;

    // Queued (strategy 1 while streaming) or applied at once through SetModeDirect.
    void SetMode(const std::string& modeName) override;
    // Applies the mode's settings, then its properties, each in record order.
    // A failing entry ends the call with its own error, unchanged (the block
    // lookup's text, a block's refusal code, a value-stream SRException); the
    // entries before it stay applied. A name leading to an empty block-list
    // entry throws "ERROR: SRAlgorithmManager::SetModeDirect() was unable to
    // get a valid blockinstance to a given blockname stored with a parameter.".
    void SetModeDirect(const std::string& modeName) override;
    // Appends the mode names in ascending byte order.
    void GetModeNames(std::vector<std::string>& names) override;

    // Callback and user data through which that block announces its
    // transmitter-parameter values. Set before streaming starts.
    void SetTransmitterCallback(const std::string& blockName, TransmitterCallback callback, void* userData) override;
    // Stores the flag's low byte for that block's transmitter parameter and
    // returns the stored byte. Set before streaming starts.
    std::uint8_t* SetTransmitterForwarding(const std::string& blockName, const std::string& transmitterName,
                                           int flag) override;

    // Refused under strategy 0 and while streaming; otherwise SetAlgorithmDirect.
    void SetAlgorithm(const std::string& algorithmName) override;
    // Replaces the algorithm with a new one from the factory. Any failure
    // leaves the manager without usable algorithm until a later call
    // succeeds. Called while streaming, the streaming algorithm is stopped first.
    void SetAlgorithmDirect(const std::string& algorithmName) override;
    // Appends the algorithm names in ascending byte order.
    void GetAlgorithmNames(std::vector<std::string>& names) override;

    // Gives every block its execution rate x sampleRateHz. Does nothing while
    // no usable algorithm is set (the next algorithm needs its own call);
    // refused while streaming and for a rate <= 0.
    void SetSampleRate(double sampleRateHz) override;

    // Under strategy 1 applies the queued changes first; then resets the
    // algorithm, prepares, confirms, checks and starts its blocks and switches
    // gliding on. A failing pass leaves streaming off.
    void StartStreaming() override;
    // Switches gliding off and stops the blocks.
    void StopStreaming() override;
    bool IsStreaming() const { return streaming_.load(std::memory_order_acquire); }

    // Result of ProcessDouble and ProcessFloat when there is no algorithm.
    static constexpr int kProcessWithoutAlgorithm = -1;
    // Run the current algorithm over frames frames and return its result
    // (see AlgorithmBase; 0). They do not test for streaming: the caller calls
    // them only between StartStreaming and StopStreaming. Without any
    // algorithm they touch no buffer and return kProcessWithoutAlgorithm.
    // Processing thread.
    int ProcessDouble(const double* const* inputs, double* const* outputs, int frames) override;
    int ProcessFloat(const float* const* inputs, float* const* outputs, int frames) override;

    // Applies the queued changes in the order they were queued. A change that
    // fails ends the call with its error; the changes behind it stay queued.
    // Called by the algorithm's run loop (the single consumer of the ring).
    void ProcessCommandQueue() override;

private:
    // The block of that instance name; throws the lookup's errors, and
    // emptyEntryText when the name leads to an empty list entry.
    AlgoBase* LookUpBlock(const std::string& blockName, const char* emptyEntryText) const;
    void ApplyParameter(const std::string& blockName, const std::string& parameterName,
                        std::unique_ptr<SRDataObject> value);

    std::unique_ptr<AlgorithmBase> algorithm_;
    // True while no usable algorithm is set: from construction, and from the
    // start of SetAlgorithmDirect until it succeeds.
    bool m_bAlgoExchangeLock = true;
    // Written by StartStreaming and StopStreaming, read by control threads under strategy 1.
    std::atomic<bool> streaming_{false};
    int strategy_ = kStrategyUndefined;
    std::unique_ptr<BlocksAux> blocksAux_; // serves algorithm_
    std::unique_ptr<AlgorithmFactory> factory_;
    std::unique_ptr<ModeTable> modeTable_;
    std::unique_ptr<SRRingBuffer> commandRing_;
};
