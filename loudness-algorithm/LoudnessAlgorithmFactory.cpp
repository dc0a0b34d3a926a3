/*
 * Builds the loudness algorithm by name: the factory maps each of the four variant names to its
 * sample-rate class, each built with the process step stored at construction, and the catalog
 * pairs that factory with the mode table.
 */
#include "LoudnessAlgorithmFactory.h"

#include "Algo_LoudnessDescriptorsTruepeak.h"
#include "LoudnessModes.h"
#include "LoudnessVariants.h"

// The names go to the base factory in variant order 0 to 3, the order ConstructAlgorithm tests
// them in.
LoudnessAlgorithmFactory::LoudnessAlgorithmFactory(LoudnessProcessStep step)
    : AlgorithmFactory({kLoudnessVariants[0].algorithmName, kLoudnessVariants[1].algorithmName,
                        kLoudnessVariants[2].algorithmName, kLoudnessVariants[3].algorithmName}),
      step_(step)
{
}

std::unique_ptr<AlgorithmBase> LoudnessAlgorithmFactory::ConstructAlgorithm(const std::string& name)
{
    // Whole-string comparison against each variant name in turn; the first match decides the
    // class.
    if (name == kLoudnessVariants[0].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_44K>(step_);
    if (name == kLoudnessVariants[1].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_48K>(step_);
    if (name == kLoudnessVariants[2].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_88K>(step_);
    if (name == kLoudnessVariants[3].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_96K>(step_);
    return nullptr;
}

LoudnessAlgorithmCatalog MakeLoudnessAlgorithmCatalog(LoudnessProcessStep step)
{
    // Each call makes a new factory and a new mode table.
    return {std::make_unique<LoudnessAlgorithmFactory>(step), MakeLoudnessModeTable()};
}
