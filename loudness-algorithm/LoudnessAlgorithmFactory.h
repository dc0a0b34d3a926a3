#pragma once

#include "AlgorithmFactory.h"
#include "LoudnessDescriptorsAlgorithm.h"
#include "ModeTable.h"

#include <memory>
#include <string>

// Creates the four sample-rate classes of the loudness algorithm
// (Algo_LoudnessDescriptorsTruepeak.h) by their names (LoudnessVariants.h).
// Names compare as a whole and exactly: another name, such as one with a
// lower-case "k", throws "E2E9C299" (AlgorithmFactory). Every algorithm it
// creates runs the process step given at construction.
//
// Not thread-safe; used on the thread that configures the manager.
class LoudnessAlgorithmFactory final : public AlgorithmFactory
{
public:
    explicit LoudnessAlgorithmFactory(LoudnessProcessStep step = LoudnessProcessStep::Fast);

protected:
    std::unique_ptr<AlgorithmBase> ConstructAlgorithm(const std::string& name) override;

private:
    LoudnessProcessStep step_;
};

// What an SRAlgorithmManager for the loudness algorithm is constructed
// with: the factory of the four classes and the table of their four modes
// (LoudnessModes.h).
struct LoudnessAlgorithmCatalog
{
    std::unique_ptr<AlgorithmFactory> factory;
    std::unique_ptr<ModeTable> modes;
};

// step: the process step of the algorithms (the plain one serves as the
// reference in tests and benchmarks).
LoudnessAlgorithmCatalog MakeLoudnessAlgorithmCatalog(LoudnessProcessStep step = LoudnessProcessStep::Fast);
