#include "LoudnessAlgorithmFactory.h"

#include "Algo_LoudnessDescriptorsTruepeak.h"
#include "LoudnessModes.h"
#include "LoudnessVariants.h"

LoudnessAlgorithmFactory::LoudnessAlgorithmFactory()
    : AlgorithmFactory({kLoudnessVariants[0].algorithmName, kLoudnessVariants[1].algorithmName,
                        kLoudnessVariants[2].algorithmName, kLoudnessVariants[3].algorithmName})
{
}

std::unique_ptr<AlgorithmBase> LoudnessAlgorithmFactory::ConstructAlgorithm(const std::string& name)
{
    if (name == kLoudnessVariants[0].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_44K>();
    if (name == kLoudnessVariants[1].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_48K>();
    if (name == kLoudnessVariants[2].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_88K>();
    if (name == kLoudnessVariants[3].algorithmName)
        return std::make_unique<Algo_LoudnessDescriptorsTruepeak_96K>();
    return nullptr;
}

LoudnessAlgorithmCatalog MakeLoudnessAlgorithmCatalog()
{
    return {std::make_unique<LoudnessAlgorithmFactory>(), MakeLoudnessModeTable()};
}
