#!/usr/bin/env bash
# Installs what is missing, builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then runs the tests that start threads once more
# under ThreadSanitizer, the correction's accuracy tables whole in an optimised build, and fuzzes
# every reader of outside input for a while. After each step it prints the CPU time spent so far (user and
# system of everything it ran).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/test"
jobs=${MIVO_JOBS:-$(nproc)}
spent() {
  echo "CPU time after $1 (user system, then the same for everything it ran):"
  times
}

# The benchmarks are run by hand, never by a test: not built here. -g1: the line tables and
# functions that a sanitizer's report needs; the full debug information (variables) is for a
# debugger, and writing and linking it took a large share of the build. Clang: with the sanitizers
# on it compiled the tree in a quarter of GCC's CPU time (its precompiled headers are read as
# needed, and its unoptimised code generation is cheaper); the optimised correction table is
# built with the default compiler, so both compilers build the libraries in every run.
"$root/scripts/configure-ninja.sh" "$build" "$root" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DMIVO_SANITIZE=ON -DMIVO_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build "$build" -j "$jobs"
spent "the build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# intercept_tls_get_addr=0: the leak check's runtime (clang 14, GCC 12) takes a library's dynamic TLS
# block that malloc placed 16 bytes past a page boundary for the C library's old layout and reads a
# size and start from the allocator's header in front of it; its tracer then faults at the exit
# ("Tracer caught signal 11"). Small blocks land there one time in 64 to 256, so processes that load a
# library with thread-local data (Mesa's OpenGL driver, the LLVM it loads) now and then failed
# (tests/leak-check). Without the interception the runtime still finds what those blocks point to:
# they are heap blocks the dynamic linker allocated, which it counts as reachable.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0
# The tests this run expects at least: every CTest entry and GoogleTest case there is. Fewer fail
# the step, so that a selection, a filter (GTEST_FILTER set by the caller) or a registration that
# matches too little never passes; raise them with the tests, lower them only with a test removed.
expected_entries=115
expected_cases=6302
log="$build/Testing/Temporary/LastTest.log"
rm -f "$log"
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" || status=$?
first_run="$build/Testing/Temporary/FirstRun.log"
rm -f "$first_run"
[ ! -f "$log" ] || cp "$log" "$first_run"
rerun=()
# LeakSanitizer's tracer (the thread that stops the others to scan for leaks) crashed now and then:
# in the leak check at a test process's exit, or in one a test asks for while it runs. The misread
# dynamic TLS block above was the cause found; for any other the rerun stays. When every failed
# test shows exactly that and no failed case (its summary with none failed, then the crash; or the
# crash as the last thing a GoogleTest process wrote, with no failure before it), those tests run
# once more, every case of them; any other failure stands, a failed case above all, even with the
# crash after it.
if [ "$status" -ne 0 ] && "$root/scripts/only-leak-tracer-crashes.sh" "$build"; then
  echo "Only LeakSanitizer's tracer crashed, after every case had passed; those tests run once more."
  status=0
  ctest --test-dir "$build" --output-on-failure --rerun-failed || status=$?
  rerun=("$log")
fi
# The count over the whole run: a test run again counts its cases of the second run.
"$root/scripts/ran-at-least.sh" "$expected_entries" "$expected_cases" "$first_run" "${rerun[@]}" || status=1
spent "the tests"
[ "$status" -eq 0 ] || exit "$status"
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
# The tests that start threads, once more under ThreadSanitizer.
"$root/scripts/tsan-check.sh"
spent "the ThreadSanitizer step"
# The correction's accuracy tables whole, optimised (the sanitized run keeps a sample of them).
"$root/scripts/correction-table-check.sh"
spent "the correction tables"
# Every reader of outside input, fuzzed for a bounded time.
"$root/scripts/fuzz-check.sh"
spent "the fuzz step"
