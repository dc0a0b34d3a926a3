#pragma once

// Runs a test on each of the blocks' vector paths: a fixture parameterised by
// the path sets it for the test (restoring the one in use before) and skips
// the test where the processor lacks the path, saying so.

#include "BlockVectorPath.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

inline constexpr BlockVectorPath kBlockVectorPaths[] = {BlockVectorPath::Baseline, BlockVectorPath::Avx2};

inline std::string blockVectorPathName(BlockVectorPath path)
{
    return path == BlockVectorPath::Avx2 ? "Avx2" : "Baseline";
}

inline void PrintTo(BlockVectorPath path, std::ostream* os)
{
    *os << blockVectorPathName(path);
}

class BlockVectorPathScope
{
public:
    explicit BlockVectorPathScope(BlockVectorPath path)
        : previous_(blockVectorPath()), runs_(useBlockVectorPath(path))
    {
    }
    ~BlockVectorPathScope() { useBlockVectorPath(previous_); }
    BlockVectorPathScope(const BlockVectorPathScope&) = delete;
    BlockVectorPathScope& operator=(const BlockVectorPathScope&) = delete;

    bool runs() const { return runs_; }

private:
    BlockVectorPath previous_;
    bool runs_;
};

// The base of a fixture whose parameter gives the path as pathOf(GetParam()).
template <class Param>
class OnBlockVectorPath : public ::testing::TestWithParam<Param>
{
protected:
    explicit OnBlockVectorPath(BlockVectorPath path) : path_(path), scope_(path) {}

    void SetUp() override
    {
        if (!scope_.runs())
            GTEST_SKIP() << "the processor lacks the " << blockVectorPathName(path_) << " path";
    }

private:
    BlockVectorPath path_;
    BlockVectorPathScope scope_;
};
