// Which rows of the correction's accuracy tables run under the sanitizers.
#pragma once

#include "SanitizerBuild.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace bktest {

// Under the sanitizers a row of the deep ceiling and meter tables or of the limiter model's tables
// costs seconds (the 2048-tap refinements and the ideal reconstructions of every output), so there
// these tables keep every third row, in their order, which rotates the sample through programmes,
// drives, rates and profiles. An optimised build runs every row (scripts/correction-table-check.sh,
// a step of CI).
template <class Row>
std::vector<Row> rowsThatRunHere(std::vector<Row> table)
{
    if (!MIVO_ADDRESS_SANITIZER)
        return table;
    std::vector<Row> kept;
    for (size_t row = 0; row < table.size(); row += 3)
        kept.push_back(std::move(table[row]));
    return kept;
}

} // namespace bktest
