// Which rows of the correction's accuracy tables run under the sanitizers.
#pragma once

#include "SanitizerBuild.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace bktest {

// Under the sanitizers a row of the correction's accuracy tables costs seconds (the 2048-tap
// refinements and the ideal reconstructions of every output), so there they keep a sample; an
// optimised build runs every row (scripts/correction-table-check.sh, a step of CI).
inline constexpr bool wholeTablesHere = !MIVO_ADDRESS_SANITIZER;

// The sample of the deep ceiling and meter tables and of the limiter model's tables: every third
// row, in their order, which rotates it through programmes, drives, rates and profiles.
template <class Row>
std::vector<Row> rowsThatRunHere(std::vector<Row> table)
{
    if (wholeTablesHere)
        return table;
    std::vector<Row> kept;
    for (size_t row = 0; row < table.size(); row += 3)
        kept.push_back(std::move(table[row]));
    return kept;
}

// Tables of long programmes (a target sweep of the real correction over 45 s of dialogue costs
// minutes under the sanitizers): every row in the optimised step, none under the sanitizers.
template <class Row>
std::vector<Row> rowsOfWholeTablesOnly(std::vector<Row> table)
{
    if (!wholeTablesHere)
        table.clear();
    return table;
}

} // namespace bktest
