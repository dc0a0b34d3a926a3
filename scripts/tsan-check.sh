#!/usr/bin/env bash
# Builds the test executables whose tests start threads with ThreadSanitizer and runs those tests
# through CTest, so they get the environment every test gets. Any data race ThreadSanitizer reports
# fails the run. Only what these executables need is built, and each of them only from its folder's
# test files that start threads (THREADED in the folder's CMakeLists.txt; the configuration stops
# when a test file that starts a thread is missing there): a whole second build would nearly double
# the run. Every case of those files runs, and the step states how many it expects at least: fewer
# (a renamed suite, a filter, a label or registration that matches too little) fail it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tsan"
jobs=${MIVO_JOBS:-$(nproc)}

# -O1, as ThreadSanitizer is meant to be built: unoptimised, the threaded tests run several times
# slower. -g1: the line tables and functions (inlined ones too) that a report's stacks need; the
# full debug information took up to twice the compile time at -O1 (tracking the variables). Clang,
# as for the main build: a fraction of GCC's compile time.
"$root/scripts/configure-ninja.sh" "$build" "$root" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DMIVO_SANITIZE=thread -DMIVO_BUILD_BENCH=OFF \
      -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DMIVO_TEST_PER_CASE=OFF
# The build runs tools of its own (the bitmap tables' generator), built with ThreadSanitizer too:
# what it reports about them, inside system libraries built without it, is no finding of the tests.
TSAN_OPTIONS=report_bugs=0 cmake --build "$build" -j "$jobs" --target threaded-tests

# halt_on_error: the first report ends the test process with a failure. tsan.supp names only what
# system libraries built without ThreadSanitizer do on threads of their own. Mesa's software
# rasteriser, which the OpenGL tests draw on, renders on the calling thread (LP_NUM_THREADS=0)
# instead of threads of its own, whose hand-over ThreadSanitizer cannot see.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
export LP_NUM_THREADS=0
# The threaded executables' shards and every case of their threaded files, at least; sharded
# registration whatever the tree cached (above), as only shards carry the label.
expected_entries=68
expected_cases=648
status=0
"$root/scripts/ctest-at-least.sh" "$expected_entries" "$expected_cases" "$build" --output-on-failure -j "$jobs" \
  -L '^threaded$' || status=$?
# The step's cost in CPU time (user and system: the script itself, then everything it ran).
echo "ThreadSanitizer step, CPU time:"
times
exit $status
