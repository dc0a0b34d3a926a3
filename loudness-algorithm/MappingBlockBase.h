#pragma once

#include "AlgoBase.h"
#include "DataParmFunctor.h"
#include "PositiveZero.h"

#include <cstdint>
#include <vector>

// Transfer-function kinds of the mapping blocks, by the code the kind list stores.
enum MappingKind : std::int32_t
{
    MappingKindLinear = 0,    // "LINEAR"   z
    MappingKindLogSig = 1,    // "LOGSIG"   1 / (1 + exp(-z)), z clamped to [-708.396..., 36.043...]
    MappingKindTanSig = 2,    // "TANSIG"   tanh(z)
    MappingKindLog = 3,       // "LOG"      ln z above the smallest normal double, else -708.396...
    MappingKindLog2 = 4,      // "LOG2"     the "LOG" value x 1.442695040888963
    MappingKindExp = 5,       // "EXP"      exp(z)
    MappingKindSqrt = 6,      // "SQRT"     square root (NaN below 0)
    MappingKindSquare = 7,    // "X^2"      z * z
    MappingKindInverse = 8,   // "1/X"      1 / z
    MappingKindHardLim = 9,   // "HARDLIM"  z clamped to [0, 1]
    MappingKindHardLimS = 10, // "HARDLIMS" z clamped to [-1, 1]
    MappingKindAbs = 11,      // "ABS"      |z|
    MappingKindFinite = 12,   // "FINITE"   0 for NaN, else z clamped to the finite doubles
};

// The transfer function of kind applied to z (an unknown kind leaves z unchanged).
double applyMappingKind(std::int32_t kind, double z);

// What the two mapping block classes (MappingBlock.h, MappingBlock2.h) share:
// each frame is mixed, passed through a transfer function per output and
// offset and scaled:
//
//   z[o] = B[o] + sum over i of M(o, i) x[i]     (mixing; M a gain vector when diagonal)
//   y[o] = (f_o(z[o]) + C[o]) * S[o]
//
// Data parameters:
//   "1EE73345"  kinds: a one-dimensional list of 1 (for every output) or
//               output-count texts from the MappingKind table, compared exactly;
//               "LINEAR" after construction.
//   "7D3D5A0D"  mixing matrix M, numbers, column-major [outputs, inputs]:
//               with as many inputs as outputs a one-dimensional list of
//               output-count gains; otherwise [outputs] for one input,
//               [inputs] for one output, [outputs, inputs] for several of
//               both. The identity after construction.
//   "18DB4931"  pre-offsets B, "AE438A65" scales S, "6A4C7B34" post-offsets C:
//               one-dimensional lists of output-count numbers; zeros, ones, zeros
//               after construction.
// Refusals (thrown texts; the previous value stays in force):
//   "E18516B8" kinds that are not a one-dimensional list of 1 or output-count values,
//   "8B2A00FB" a kind that is not a text of the table,
//   "5BE0CCBE" a matrix of another shape or holding no numbers,
//   "2A35FFC8" an offset or scale list of another shape or holding no numbers.
// Not ready while the kind list is empty (it never is after construction).
//
// Threads: callbacks on the configuring thread, Execute on the processing
// thread, never at the same time. Execute is real-time safe: it reads the
// values in place and writes a work frame allocated at construction.
class MappingBlockBase : public AlgoBase
{
public:
    const char* GetNotReadyReason() override;

    // One execution: maps this frame's inputs to its outputs.
    void Execute() noexcept;
    // True when ExecuteFrames serves the settings in force: a gain per
    // channel (the diagonal mix) and one kind for every output.
    bool CanExecuteFrames() const { return diagonal_ && kinds_.size() == 1; }
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the output of execution k goes to outputs[c][k], and afterwards the
    // block's outputs hold the last ones. Only while CanExecuteFrames();
    // "X^2" (the squaring of the loudness graph) is written out.
    // executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept;
    // The same, where the channels of silentInputs have only +0.0 inputs.
    // Returns those among them whose mapping of +0.0 is +0.0: their outputs
    // are all +0.0 and were not written.
    SilentChannels ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                                 SilentChannels silentInputs) noexcept;

    // Settings in force, for inspection.
    const std::vector<std::int32_t>& GetKinds() const { return kinds_; }
    bool IsDiagonal() const { return diagonal_; }

protected:
    // 1 to 16384 inputs and 1 to 16384 outputs.
    explicit MappingBlockBase(const BlockConstructionRecord& record);

    // Registers the five parameters with callbacks bound to block (the most
    // derived object, so each block class has callbacks of its own class) and
    // sets their defaults. Called by the constructor of each block class.
    template <class Block>
    void registerParameters(Block* block)
    {
        registerParameters(MakeDataParmFunctor<Block>(block, &MappingBlockBase::onKindsChanged),
                           MakeDataParmFunctor<Block>(block, &MappingBlockBase::onMatrixChanged),
                           MakeDataParmFunctor<Block>(block, &MappingBlockBase::onVectorChanged));
    }

private:
    // y[o] = (transfer(x[o] * M[o] + B[o]) + C[o]) * S[o] for every output o and execution.
    template <class Transfer>
    SilentChannels mapDiagonal(Transfer transfer, const double* const* inputs, double* const* outputs,
                               std::int32_t executions, SilentChannels silentInputs) noexcept;
    // vectorCallback serves the three offset and scale lists.
    void registerParameters(std::unique_ptr<DataParmFunctorBase> kindsCallback,
                            std::unique_ptr<DataParmFunctorBase> matrixCallback,
                            std::unique_ptr<DataParmFunctorBase> vectorCallback);
    void onKindsChanged(const DataParm& parm, const SRDataObject& value);
    void onMatrixChanged(const DataParm& parm, const SRDataObject& value);
    void onVectorChanged(const DataParm& parm, const SRDataObject& value);

    std::vector<std::int32_t> kinds_; // MappingKind codes: one for every output, or one per output
    bool diagonal_ = false;           // the matrix is a gain vector, one gain per output
    // Elements of the four number parameters' current values, kept by the
    // registry; the callbacks admit only number values of the right shape.
    double* matrixValues_ = nullptr;
    double* preOffsetValues_ = nullptr;
    double* scaleValues_ = nullptr;
    double* postOffsetValues_ = nullptr;
    std::int32_t inputCount_;
    std::int32_t outputCount_;
    std::vector<double> work_; // z, one per output
};
