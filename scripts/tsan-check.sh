#!/usr/bin/env bash
# Builds the test executables whose tests run threads against each other with ThreadSanitizer and
# runs those tests through CTest, so they get the environment every test gets. Any data race
# ThreadSanitizer reports fails the run. Only what these executables need is built, and each of
# them only from its folder's test files that hold such tests (THREADED in the folder's
# CMakeLists.txt): a whole second build would nearly double the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tsan"
jobs=${MIVO_JOBS:-$(nproc)}

# The executables, and the suites in them that race threads against each other (their files are the
# executables' THREADED files): the plug-in's
# passes against its command channel and block processing, the AAX render and editor-sink
# threads, MivoHost's job core (with its passes' reader and writer threads) and message-box
# hand-over, the statistics timer.
targets=(plugin-core-tests plugin-core-aax-tests mv6n-vst2-tests aax-tests hostapp-tests statistics-tests)
suites=(
  "BKMivoDSPConcurrency.*" "*/BKMivoDSPPlanning.*" "MivoPassRace.*"
  "Mv6nCommandRace.*"
  "*Render*" "AaxEditorSink*"
  "CoreJob.*" "*/EscapeAbort.*" "*/LatencyCut.*" "*/PipelineOutput.*" "AudioBlockQueue.*"
  "*/CancelledQueue.*" "MessageBoxRequest.*" "AppEditorWorkerCalls.*" "AppEditorTexts.*"
  "TheExtraTimer.*"
)

# -O1, as ThreadSanitizer is meant to be built: unoptimised, the threaded tests run several times
# slower. -g1: the line tables and functions (inlined ones too) that a report's stacks need; the
# full debug information took up to twice the compile time at -O1 (tracking the variables).
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMIVO_SANITIZE=thread -DMIVO_BUILD_BENCH=OFF \
      -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1"
# The build runs tools of its own (the bitmap tables' generator), built with ThreadSanitizer too:
# what it reports about them, inside system libraries built without it, is no finding of the tests.
TSAN_OPTIONS=report_bugs=0 cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# halt_on_error: the first report ends the test process with a failure. The suppressions name
# only system libraries built without ThreadSanitizer.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
export GTEST_FILTER=$(IFS=:; echo "${suites[*]}")
pattern=$(IFS='|'; echo "${targets[*]}")
# An executable none of whose tests the filter names would pass without running anything: a suite
# renamed, or moved to a file that is not THREADED.
for target in "${targets[@]}"; do
  executable=$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)
  listed=$("$executable" --gtest_list_tests)
  if ! grep -q '^  ' <<<"$listed"; then
    echo "ThreadSanitizer step: $target holds none of the threaded suites" >&2
    exit 1
  fi
done
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "^(vst2\.|aax\.)?($pattern):" || status=$?
# The step's cost in CPU time (user and system: the script itself, then everything it ran).
echo "ThreadSanitizer step, CPU time:"
times
exit $status
