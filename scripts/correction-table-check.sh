#!/usr/bin/env bash
# Builds the loudness processor and its tests alone, optimised (build/optimised), and runs the
# correction's accuracy tables whole there, of which the sanitized run keeps a sample: the
# correction table (every programme at every limiter pull, rate and profile, 180 cases), the deep
# ceiling and meter tables (30 and 35), the limiter model's tables (32 and 56), the target sweeps
# of the real correction (8, 9 over long dialogue and 4 driven past 30 dB, which the sanitized run
# thins out) and the ceiling after a full-scale tone at every drive from 0 to 30 dB (372). A case
# costs seconds of CPU time under the sanitizers, a fraction of a second optimised. Fewer than 726
# cases fail the step, so a renamed suite or a filter that matches nothing never passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/optimised"
jobs=${MIVO_JOBS:-$(nproc)}

# Sharded registration whatever the tree has cached: the selection below names the shards. Only the
# files of the tables are compiled (MIVO_ACCURACY_TABLES): the step runs nothing else.
"$root/scripts/configure-ninja.sh" "$build" "$root" -DCMAKE_BUILD_TYPE=Release -DMIVO_BUILD_BENCH=OFF \
  -DMIVO_TEST_PER_CASE=OFF -DMIVO_ACCURACY_TABLES=ON
cmake --build "$build" -j "$jobs" --target bkloudnessproc-tests

status=0
tables='*CorrectionOnTarget*:*TruePeakCeilingAtDepth*:*DeepLimitedOutput*:*LimiterModelAgainstPlainLimiter*'
tables+=':*LimiterModelOnImpulsiveProgrammes*:*CorrectionAtTheEdge*:*CeilingAfterAFullScaleTone*'
GTEST_FILTER="$tables" "$root/scripts/ctest-at-least.sh" 1 726 "$build" --output-on-failure \
  -j "$jobs" -R '^bkloudnessproc-tests:' || status=$?
echo "Correction tables step, CPU time:"
times
exit $status
