#!/usr/bin/env bash
# Installs what is missing, builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then runs the tests that race threads against each
# other once more under ThreadSanitizer, and fuzzes every reader of outside input for a while.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/test"
jobs=${MIVO_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMIVO_SANITIZE=ON
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
# LeakSanitizer's tracer (the thread that stops the others to scan for leaks) now and then crashes
# at a test process's exit on a loaded machine, after every case has passed. When every failed test
# shows exactly that (its summary with no failed case, then the crash), those tests run once more;
# any other failure stands, a failed case above all, even with the crash after it.
if [ "$status" -ne 0 ] && "$root/scripts/only-leak-tracer-crashes.sh" "$build"; then
  echo "Only LeakSanitizer's tracer crashed, after every case had passed; those tests run once more."
  status=0
  ctest --test-dir "$build" --output-on-failure --rerun-failed || status=$?
fi
[ "$status" -eq 0 ] || exit "$status"
# The tests that run threads against each other, once more under ThreadSanitizer.
"$root/scripts/tsan-check.sh"
# Every reader of outside input, fuzzed for a bounded time.
"$root/scripts/fuzz-check.sh"
