#!/usr/bin/env bash
# scripts/only-leak-tracer-crashes.sh over CTest logs written here, one case a row: the answer it must
# give (0: run the failed tests once more, 1: the failure stands) for the outputs of the failed tests.
set -euo pipefail
script=$(cd "$(dirname "$0")/../../scripts" && pwd)/only-leak-tracer-crashes.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mivo-tracer-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

ran='[==========] 12 tests from 3 test suites ran. (2406 ms total)'
passed='[  PASSED  ] 12 tests.'
tracer='Tracer caught signal 11: addr=0x0 pc=0x4f3a2c sp=0x7f2b1c3fed10'
fatal='==31337==LeakSanitizer has encountered a fatal error.'
failure='/src/tests/HostApp/CoreJob_test.cpp:211: Failure
Expected equality of these values:
  job.state()
    Which is: 3
  JobState::Done
[  FAILED  ] CoreJob.CancelKeepsTheSource (310 ms)'
failedSummary='[  PASSED  ] 11 tests.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] CoreJob.CancelKeepsTheSource

 1 FAILED TEST'
# A GUI test whose program crashed that way at its exit: the program's report comes first, then
# the case fails on the program's exit status.
programExit="$tracer
$fatal
/src/tests/gui/mivohost/MivoHost_test.cpp:318: Failure
Expected equality of these values:
  closeByWindowManager(window)
    Which is: 1
  0
[  FAILED  ] MivoHostProgram.ClosesOnTheCloseButton (2210 ms)"

# A crash of the tracer in a leak check a test asks for while it runs: the process dies there,
# before its summary, and its buffered lines are lost; the sanitizer's hints follow.
hints='==735==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1
==735==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)'

# One test of the log: its name, its output, Passed or Failed, and its command (a GoogleTest
# executable run as CTest runs ours, unless given).
entry() {
  local command=${4:-"\"/build/tests/${1%%:*}\" \"--gtest_brief=1\""}
  printf '%s/9 Testing: %s\n%s/9 Test: %s\nCommand: %s\nOutput:\n' "$((++count))" "$1" "$count" "$1" "$command"
  printf -- '----------------------------------------------------------\n%s\n<end of output>\n' "$2"
  printf 'Test time =   1.00 sec\n----------------------------------------------------------\n'
  printf 'Test %s.\n"%s" end time: Dec 14 06:13 UTC\n\n' "$3" "$1"
}

check() {
  local name=$1 expected=$2 log=$3 answer=0
  mkdir -p "$scratch/$name/Testing/Temporary"
  printf 'Start testing: Dec 14 06:13 UTC\n%s\nEnd testing: Dec 14 06:14 UTC\n' "$log" \
    >"$scratch/$name/Testing/Temporary/LastTest.log"
  "$script" "$scratch/$name" || answer=$?
  if [ "$answer" -ne "$expected" ]; then
    echo "FAILED: $name answered $answer, expected $expected"
    failures=$((failures + 1))
  else
    echo "ok: $name ($answer)"
  fi
}

failures=0
count=0
other=$(entry 'plugin-core-tests:2/4' "$ran
$passed" Passed)
check tracer-only 0 "$other
$(entry 'hostapp-tests:1/4' "$ran
$passed
$tracer
$fatal" Failed)"
check two-tests-tracer-only 0 "$(entry 'hostapp-tests:1/4' "$ran
$passed
$tracer
$fatal" Failed)
$(entry 'gui-tests:3/4' "$ran
$passed
$fatal
$tracer" Failed)"
check failure-and-tracer 1 "$(entry 'hostapp-tests:1/4' "$failure
$ran
$failedSummary
$tracer
$fatal" Failed)"
check failure-only 1 "$(entry 'hostapp-tests:1/4' "$failure
$ran
$failedSummary" Failed)"
check gui-program-exit-status 1 "$(entry 'mivohost-gui-tests:2/4' "$programExit
$ran
$failedSummary" Failed)"
check tracer-before-summary 1 "$(entry 'hostapp-tests:1/4' "$tracer
$fatal
$ran
$passed" Failed)"
check failure-line-without-failed-mark 1 "$(entry 'hostapp-tests:1/4' "/src/tests/HostApp/CoreJob_test.cpp:211: Failure
$ran
$passed
$tracer
$fatal" Failed)"
check tracer-in-one-failure-in-another 1 "$(entry 'hostapp-tests:1/4' "$ran
$passed
$tracer
$fatal" Failed)
$(entry 'hostapp-tests:2/4' "$failure
$ran
$failedSummary" Failed)"
check not-googletest 1 "$(entry 'fuzz-seeds-current' "$tracer
$fatal" Failed '"/src/tests/fuzz/check-seeds.sh" "current"')"
check tracer-while-running 0 "$other
$(entry 'mv6n-vst2-tests:2/4' "$tracer
$fatal
$hints" Failed)"
check failure-then-tracer-while-running 1 "$(entry 'mv6n-vst2-tests:2/4' "$failure
$tracer
$fatal
$hints" Failed)"
check tracer-while-running-then-more-output 1 "$(entry 'mv6n-vst2-tests:2/4' "$tracer
$fatal
$hints
AddressSanitizer: SEGV on unknown address 0x000000000010" Failed)"
check tracer-while-running-not-googletest 1 "$(entry 'fuzz-seeds-current' "$tracer
$fatal
$hints" Failed '"/src/tests/fuzz/check-seeds.sh" "current"')"
check one-of-the-two-lines 1 "$(entry 'hostapp-tests:1/4' "$ran
$passed
$tracer" Failed)"
check no-failure 1 "$other"

[ "$failures" -eq 0 ]
