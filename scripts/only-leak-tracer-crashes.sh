#!/usr/bin/env bash
# Answers 0 when every test that failed in the last CTest run of the build tree $1 failed only
# because LeakSanitizer's own tracer (the thread that stops the others to look for leaks) crashed,
# and no case of it failed. A failed test is forgiven in two forms:
# - its output holds GoogleTest's summary ("[==========] ... ran.", "[  PASSED  ] <n> tests.") and,
#   after it, both of the tracer's lines ("Tracer caught signal", "LeakSanitizer has encountered a
#   fatal error"): the crash came in the leak check at the process's exit;
# - a GoogleTest process (run with --gtest_brief) whose output ends with the tracer's lines (only
#   the sanitizer's hints after them) and holds no summary: the crash came in a leak check a test
#   asks for while it runs, and killed the process there. GoogleTest writes a failure out at once,
#   so none came before the crash; the cases after it run in the rerun.
# Either way no "[  FAILED  ]" and no "Failure" may stand anywhere in the output: a failed assertion
# stands even when the tracer crashed too, and a case that failed once is never run again to pass,
# so a race that fails a case now and then stays a failure. A program that a GUI test started and
# that crashed that way fails the test's case on its exit status, and stands as well. Nor may any
# sanitizer's report of our code stand anywhere in the output ("ERROR: AddressSanitizer",
# "ERROR: LeakSanitizer: detected memory leaks", "runtime error:", "WARNING: ThreadSanitizer" and
# the like): the tracer's crash is its two lines and hints only, and a fault of ours that the crash
# follows (a SEGV whose report comes before the tracer's lines) is never run again to pass.
# 1 when any failed test is of another kind, or when no failure is on record.
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 1
awk '
  /^[0-9]+\/[0-9]+ Test: / { gtest = 0; ran = 0; passed = 0; failedCase = 0; tracer = 0; fatal = 0
                             early = 0; afterCrash = 0 }
  /^Command: / && /--gtest_brief/ { gtest = 1 }
  /^\[  FAILED  \]/ || /(^|[^A-Za-z])Failure([^A-Za-z]|$)/ { failedCase = 1 }
  /(ERROR|WARNING): [A-Za-z]*Sanitizer/ || /runtime error:/ { failedCase = 1 }
  /^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\./ { ran = 1 }
  ran && /^\[  PASSED  \] [0-9]+ tests?\.$/ { passed = 1 }
  passed && /Tracer caught signal/ { tracer = 1 }
  passed && /LeakSanitizer has encountered a fatal error/ { fatal = 1 }
  # Within the output of a test, the crash of a process that never reached its summary, and whether
  # anything but the hints of the sanitizer follows its report.
  /^Output:$/ { output = 1 }
  /^<end of output>$/ { output = 0 }
  output && !ran && /Tracer caught signal/ { early = 1; afterCrash = 0; next }
  output && early == 1 && /LeakSanitizer has encountered a fatal error/ { early = 2; next }
  output && early == 2 && !/^==[0-9]+==HINT: / && !/^-+$/ && !/^$/ { afterCrash = 1 }
  /^Test Failed/ {
    failures++
    atExit = passed && tracer && fatal
    whileRunning = gtest && !ran && early == 2 && !afterCrash
    if (failedCase || !(atExit || whileRunning)) other++
  }
  END { exit (failures > 0 && other == 0) ? 0 : 1 }
' "$log"
