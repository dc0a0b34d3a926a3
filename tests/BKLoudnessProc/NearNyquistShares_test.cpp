// The shares table against a plain reading of its definition: each block's near-Nyquist level over
// the loudest point within the passage window either side of it, kept per 1 dB level of that
// point, the largest share at each level.
#include "NearNyquistShares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using bkloudness::NearNyquistShares;

struct Blocks {
    std::vector<float> levels;
    std::vector<float> loudest;
};

NearNyquistShares::Table plainShares(const Blocks& b, int half)
{
    NearNyquistShares::Table table{};
    const int n = static_cast<int>(b.levels.size());
    for (int centre = 0; centre < n; ++centre) {
        float passage = 0.0f;
        for (int k = std::max(0, centre - half); k <= std::min(n - 1, centre + half); ++k)
            passage = std::max(passage, b.loudest[static_cast<size_t>(k)]);
        if (b.levels[static_cast<size_t>(centre)] > 0.0f && passage > 0.0f) {
            float& kept = table[static_cast<size_t>(NearNyquistShares::levelOf(passage))];
            kept = std::max(kept, b.levels[static_cast<size_t>(centre)] / passage);
        }
    }
    return table;
}

// The blocks added in turn, the last `extra` given to read() as a programme's unread end.
NearNyquistShares::Table sharesOf(const Blocks& b, int half, int extra)
{
    NearNyquistShares shares;
    shares.prepare(half, extra);
    const size_t added = b.levels.size() - static_cast<size_t>(extra);
    for (size_t i = 0; i < added; ++i)
        shares.add(b.levels[i], b.loudest[i]);
    return shares.read(b.levels.data() + added, b.loudest.data() + added, extra);
}

struct SharesCase {
    std::string name;
    int half;
    int extra;
    Blocks (*blocks)();
};

// Seeded levels; loudest points from -60 to +6 dBFS.
Blocks randomBlocks()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> db(-60.0f, 6.0f), share(0.0f, 0.5f);
    Blocks b;
    for (int i = 0; i < 400; ++i) {
        b.loudest.push_back(std::pow(10.0f, db(random) / 20.0f));
        b.levels.push_back(share(random) * b.loudest.back());
    }
    return b;
}

// A fade: every block quieter than the one before, for longer than the window, then a fade in.
// The window's loudest point is its oldest block all through the fade.
Blocks fadingBlocks()
{
    Blocks b;
    for (int i = 0; i < 60; ++i) {
        b.loudest.push_back(std::pow(10.0f, -0.25f * static_cast<float>(i) / 20.0f));
        b.levels.push_back(0.1f * b.loudest.back());
    }
    for (int i = 0; i < 30; ++i) {
        b.loudest.push_back(std::pow(10.0f, (-15.0f + 0.5f * static_cast<float>(i)) / 20.0f));
        b.levels.push_back(0.2f * b.loudest.back());
    }
    return b;
}

// Silence and blocks without near-Nyquist content between loud ones: they add no share.
Blocks gappedBlocks()
{
    Blocks b;
    for (int i = 0; i < 50; ++i) {
        const bool silent = (i / 7) % 2 == 1;
        b.loudest.push_back(silent ? 0.0f : 0.5f + 0.01f * static_cast<float>(i % 7));
        b.levels.push_back(silent || i % 3 == 0 ? 0.0f : 0.05f);
    }
    return b;
}

class NearNyquistSharesTable : public testing::TestWithParam<SharesCase> {};

TEST_P(NearNyquistSharesTable, IsEachBlocksLevelOverItsPassagesLoudestPoint)
{
    const SharesCase& c = GetParam();
    const Blocks b = c.blocks();
    const NearNyquistShares::Table got = sharesOf(b, c.half, c.extra);
    const NearNyquistShares::Table want = plainShares(b, c.half);
    for (int k = 0; k < NearNyquistShares::levelCount; ++k)
        EXPECT_FLOAT_EQ(got[static_cast<size_t>(k)], want[static_cast<size_t>(k)]) << "level " << k;
}

INSTANTIATE_TEST_SUITE_P(Blocks, NearNyquistSharesTable,
                         testing::Values(SharesCase{"Random_Half1", 1, 0, randomBlocks}, SharesCase{"Random_Half8", 8, 5, randomBlocks},
                                         SharesCase{"Random_Half375", 375, 12, randomBlocks},
                                         SharesCase{"Fade_Half4", 4, 0, fadingBlocks}, SharesCase{"Fade_Half10", 10, 3, fadingBlocks},
                                         SharesCase{"Gaps_Half3", 3, 2, gappedBlocks}),
                         [](const testing::TestParamInfo<SharesCase>& info) { return info.param.name; });

} // namespace
