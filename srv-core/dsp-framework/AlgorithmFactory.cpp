#include "AlgorithmFactory.h"

#include "AlgorithmBase.h"

AlgorithmFactory::AlgorithmFactory(std::initializer_list<std::string> names) : names_(names) {}

AlgorithmFactory::~AlgorithmFactory() = default;

std::unique_ptr<AlgorithmBase> AlgorithmFactory::CreateAlgorithm(const std::string& name)
{
    if (names_.find(name) == names_.end())
        throw "E2E9C299";
    return ConstructAlgorithm(name);
}

void AlgorithmFactory::ListNames(std::vector<std::string>& names) const
{
    names.insert(names.end(), names_.begin(), names_.end());
}

std::unique_ptr<AlgorithmBase> AlgorithmFactory::ConstructAlgorithm(const std::string&)
{
    return nullptr;
}
