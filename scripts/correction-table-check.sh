#!/usr/bin/env bash
# Builds the loudness processor and its tests alone, optimised (build/optimised), and runs the whole
# correction table there: every programme at every limiter pull, rate and profile. A case costs
# some 20 s of CPU time under the sanitizers, a fraction of a second optimised. The table has 180
# cases: fewer fail the step, so a renamed suite or a filter that matches nothing never passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/optimised"
jobs=${MIVO_JOBS:-$(nproc)}

# Sharded registration whatever the tree has cached: the selection below names the shards.
"$root/scripts/configure-ninja.sh" "$build" "$root" -DCMAKE_BUILD_TYPE=Release -DMIVO_BUILD_BENCH=OFF \
  -DMIVO_TEST_PER_CASE=OFF
cmake --build "$build" -j "$jobs" --target bkloudnessproc-tests

status=0
GTEST_FILTER='*CorrectionOnTarget*' "$root/scripts/ctest-at-least.sh" 1 180 "$build" --output-on-failure \
  -j "$jobs" -R '^bkloudnessproc-tests:' || status=$?
echo "Correction table step, CPU time:"
times
exit $status
