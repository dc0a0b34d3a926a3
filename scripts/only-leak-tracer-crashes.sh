#!/usr/bin/env bash
# Answers 0 when LeakSanitizer's own tracer crashed at a process's exit ("Tracer caught signal",
# "LeakSanitizer has encountered a fatal error") in every test that failed in the last CTest run of
# the build tree $1: in the test process after its cases passed, or in a program a GUI test started
# and then found exiting with the crash's status instead of 0. 1 when any failed test shows no
# such crash, or when no failure is on record.
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 1
awk '
  /^[0-9]+\/[0-9]+ Test: / { tracer = 0; fatal = 0 }
  /Tracer caught signal/ { tracer = 1 }
  /LeakSanitizer has encountered a fatal error/ { fatal = 1 }
  /^Test Failed/ { failures++; if (!(tracer && fatal)) other++ }
  END { exit (failures > 0 && other == 0) ? 0 : 1 }
' "$log"
