#!/usr/bin/env bash
# Usage: ctest-at-least.sh <entries> <cases> <build tree> [<ctest arguments>...]
# Runs CTest over the build tree with the arguments and fails, as a failed test does, when it ran
# fewer than <entries> CTest entries or fewer than <cases> GoogleTest cases in all
# (ran-at-least.sh): a selection (-R, -L) that matches nothing is refused by CTest itself, one
# that matches too little or a GoogleTest filter that matches nothing is refused by the count. The
# log of an earlier run is removed first, so a run that records nothing is never counted by it.
# Answers CTest's status when a test failed, 1 when too few ran, else 0.
set -euo pipefail
[ "$#" -ge 3 ] || { echo "usage: $0 <entries> <cases> <build tree> [<ctest arguments>...]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
entries=$1 cases=$2 build=$3
shift 3
log="$build/Testing/Temporary/LastTest.log"
rm -f "$log"
status=0
ctest --test-dir "$build" --no-tests=error "$@" || status=$?
"$root/scripts/ran-at-least.sh" "$entries" "$cases" "$log" || { [ "$status" -ne 0 ] || status=1; }
exit "$status"
