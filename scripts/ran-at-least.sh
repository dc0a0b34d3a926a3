#!/usr/bin/env bash
# Usage: ran-at-least.sh <entries> <cases> <log> [<rerun log>]
# Answers 0 when the CTest run recorded in <log> (a build tree's Testing/Temporary/LastTest.log)
# ran at least <entries> CTest entries and, together, at least <cases> GoogleTest cases; 1 when
# fewer, or when there is no log. A step is never green on nothing: a CTest selection matching no
# test, a GoogleTest filter matching no case (a renamed suite) or a registration that lost its
# cases each leaves the count short. A case counts as GoogleTest's summary line says ("[==========]
# <n> tests from <m> test suites ran."), the last one of each entry's output; an entry without one
# (a script, a process that died before its summary) counts no case. With <rerun log> (the log of
# `ctest --rerun-failed` after <log>), an entry found in both counts the rerun's cases: a process
# killed while running has its every case run again there.
set -euo pipefail
[ "$#" -ge 3 ] || { echo "usage: $0 <entries> <cases> <log> [<rerun log>]" >&2; exit 2; }
entries=$1 cases=$2
shift 2
for log in "$@"; do
  if [ ! -f "$log" ]; then
    echo "No CTest log at $log: no test ran (at least $entries CTest entries and $cases cases expected)" >&2
    exit 1
  fi
done
awk -v entries="$entries" -v cases="$cases" '
  FNR == 1 { file++ }
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
                             if (file == 1 && !(name in ran)) order[++named] = name
                             ran[name] = 0; next }
  /^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\./ { ran[name] = $2 + 0 }
  END {
    total = 0
    for (i = 1; i <= named; i++) total += ran[order[i]]
    printf "%d CTest entries ran (at least %d expected), %d GoogleTest cases (at least %d expected)\n", \
           named, entries, total, cases
    if (named < entries || total < cases) {
      print "Fewer tests ran than this step expects: a selection or filter that matches too little, " \
            "or tests that were lost, leave it short" > "/dev/stderr"
      exit 1
    }
  }
' "$@"
