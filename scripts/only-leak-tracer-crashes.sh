#!/usr/bin/env bash
# Answers 0 when every test that failed in the last CTest run of the build tree $1 failed only
# because LeakSanitizer's own tracer crashed at the process's exit, after every test case had
# passed ("Tracer caught signal", "LeakSanitizer has encountered a fatal error", no failed case);
# 1 when any failure is of another kind, or when no failure is on record.
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 1
awk '
  /^[0-9]+\/[0-9]+ Test: / { tracer = 0; fatal = 0; failedCase = 0 }
  /Tracer caught signal/ { tracer = 1 }
  /LeakSanitizer has encountered a fatal error/ { fatal = 1 }
  /^\[  FAILED  \]/ { failedCase = 1 }
  /^Test Failed/ { failures++; if (!(tracer && fatal && !failedCase)) other++ }
  END { exit (failures > 0 && other == 0) ? 0 : 1 }
' "$log"
