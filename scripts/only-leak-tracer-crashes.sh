#!/usr/bin/env bash
# Answers 0 when every test that failed in the last CTest run of the build tree $1 failed only
# because LeakSanitizer's own tracer crashed as the test process exited, after every case had
# passed. A failed test is forgiven only when its output holds GoogleTest's summary ("[==========]
# ... ran.", "[  PASSED  ] <n> tests.") with no failed case anywhere (no "[  FAILED  ]", no
# "Failure"), and after that summary both of the tracer's lines ("Tracer caught signal",
# "LeakSanitizer has encountered a fatal error"). So a failed assertion stands even when the tracer
# crashed too, and a case that failed once is never run again to pass: a race that fails a case now
# and then stays a failure. A program that a GUI test started and that crashed that way fails the
# test's case on its exit status, and stands as well.
# 1 when any failed test is of another kind, or when no failure is on record.
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 1
awk '
  /^[0-9]+\/[0-9]+ Test: / { ran = 0; passed = 0; failedCase = 0; tracer = 0; fatal = 0 }
  /^\[  FAILED  \]/ || /(^|[^A-Za-z])Failure([^A-Za-z]|$)/ { failedCase = 1 }
  /^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\./ { ran = 1 }
  ran && /^\[  PASSED  \] [0-9]+ tests?\.$/ { passed = 1 }
  passed && /Tracer caught signal/ { tracer = 1 }
  passed && /LeakSanitizer has encountered a fatal error/ { fatal = 1 }
  /^Test Failed/ { failures++; if (!(passed && tracer && fatal && !failedCase)) other++ }
  END { exit (failures > 0 && other == 0) ? 0 : 1 }
' "$log"
