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

# Reports of our own code, each of which must stand whatever the tracer did after it.
segv='==4711==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000018 (pc 0x55d0c1 bp 0x7f2b sp 0x7f2a T3)
==4711==The signal is caused by a READ memory access.
    #0 0x55d0c1 in mivohost::WatchFolderLoop::pollOnce() /src/HostApp/WatchFolderLoop.cpp:214:31
SUMMARY: AddressSanitizer: SEGV /src/HostApp/WatchFolderLoop.cpp:214:31 in mivohost::WatchFolderLoop::pollOnce()'
leaks='==4711==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 64 byte(s) in 1 object(s) allocated from:
    #0 0x4f1c2d in operator new(unsigned long)
    #1 0x55d3a0 in mivohost::AppCore::queueJob(std::string const&) /src/HostApp/AppCore.cpp:388:18
SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).'
ubsan='/src/HostApp/AudioBlockQueue.cpp:77:29: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented in type '"'"'int'"'"'
    #0 0x55e0a2 in mivohost::AudioBlockQueue::push(float const*, int) /src/HostApp/AudioBlockQueue.cpp:77:29'
race='==================
WARNING: ThreadSanitizer: data race (pid=4711)
  Write of size 4 at 0x7b0400001234 by thread T2:
    #0 mivohost::WatchFolderLoop::countFailure() /src/HostApp/WatchFolderLoop.cpp:160:18
SUMMARY: ThreadSanitizer: data race /src/HostApp/WatchFolderLoop.cpp:160:18 in mivohost::WatchFolderLoop::countFailure()
=================='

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

# A report of ours before the tracer's lines, at the exit or while running; the tracer's crash
# follows a SEGV in a thread of ours when the sanitizer's death callback runs the leak check.
for report in segv leaks ubsan race; do
  check "$report-before-tracer-while-running" 1 "$(entry 'hostapp-tests:3/4' "${!report}
$tracer
$fatal
$hints" Failed)"
  check "$report-before-summary-then-tracer-at-exit" 1 "$(entry 'hostapp-tests:3/4' "${!report}
$ran
$passed
$tracer
$fatal" Failed)"
  check "$report-after-summary-then-tracer-at-exit" 1 "$(entry 'hostapp-tests:3/4' "$ran
$passed
${!report}
$tracer
$fatal" Failed)"
done

[ "$failures" -eq 0 ]
