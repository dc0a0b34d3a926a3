#pragma once

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AlgorithmBase;

// Creates algorithms by name for the algorithm manager and lists the names it
// knows. The base keeps the name set and refuses unknown names; a concrete
// factory (one per family of algorithms) builds the algorithm object for a
// known name in ConstructAlgorithm. The base itself knows no names.
//
// Not thread-safe; used on the thread that configures the manager.
class AlgorithmFactory
{
public:
    AlgorithmFactory() = default;
    explicit AlgorithmFactory(std::initializer_list<std::string> names);
    virtual ~AlgorithmFactory();

    AlgorithmFactory(const AlgorithmFactory&) = delete;
    AlgorithmFactory& operator=(const AlgorithmFactory&) = delete;

    // A new algorithm owned by the caller. Throws the text "E2E9C299" for a name
    // that is not in the set (names compare exactly); returns null for a name in
    // the set that the factory cannot build.
    std::unique_ptr<AlgorithmBase> CreateAlgorithm(const std::string& name);

    // Appends every algorithm name in ascending byte order.
    void ListNames(std::vector<std::string>& names) const;

protected:
    // Builds the algorithm of a name that is in the set, or returns null.
    virtual std::unique_ptr<AlgorithmBase> ConstructAlgorithm(const std::string& name);

private:
    std::set<std::string> names_; // byte-wise ascending
};
