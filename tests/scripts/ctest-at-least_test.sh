#!/usr/bin/env bash
# scripts/ctest-at-least.sh and scripts/ran-at-least.sh over a CTest tree written here, whose tests
# print what a GoogleTest process prints for the cases a GTEST_FILTER leaves them. One case a row:
# the expected counts, the selection, and whether the step must pass (0) or fail (1).
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mivo-ctest-count-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
mkdir -p "$tree"

# A GoogleTest executable with <cases> cases in the suite <suite>, every one passing: under a filter
# it runs those whose name the filter matches. With a marker file it dies before its summary the
# first time (the marker is then made) and runs whole the next.
cat >"$scratch/fake-gtest" <<'FAKE'
#!/usr/bin/env bash
suite=$1 cases=$2 marker=${3:-}
if [ -n "$marker" ] && [ ! -e "$marker" ]; then
  touch "$marker"
  echo "Tracer caught signal 11: addr=0x0 pc=0x4f3a2c sp=0x7f2b1c3fed10"
  exit 134
fi
# shellcheck disable=SC2053
if [ -n "${GTEST_FILTER:-}" ] && [[ "$suite.Case" != $GTEST_FILTER ]]; then
  cases=0
fi
echo "[==========] $cases tests from $((cases > 0 ? 1 : 0)) test suites ran. (1 ms total)"
echo "[  PASSED  ] $cases tests."
FAKE
chmod +x "$scratch/fake-gtest"
cat >"$tree/CTestTestfile.cmake" <<TREE
add_test(table:1/2 "$scratch/fake-gtest" CorrectionOnTarget 90)
add_test(table:2/2 "$scratch/fake-gtest" CorrectionOnTarget 90)
add_test(other:1/1 "$scratch/fake-gtest" Other 5)
add_test(script /bin/true)
add_test(failing /bin/false)
add_test(flaky:1/1 "$scratch/fake-gtest" Flaky 3 "$scratch/flaky-marker")
set_tests_properties(table:1/2 table:2/2 PROPERTIES LABELS threaded)
TREE

failures=0
verdict() {
  local name=$1 expected=$2 answer=$3
  if { [ "$expected" -eq 0 ] && [ "$answer" -ne 0 ]; } || { [ "$expected" -ne 0 ] && [ "$answer" -eq 0 ]; }; then
    echo "FAILED: $name answered $answer, expected $([ "$expected" -eq 0 ] && echo 0 || echo "not 0")"
    failures=$((failures + 1))
  else
    echo "ok: $name ($answer)"
  fi
}

# check <name> <expected 0 or 1> <filter> <entries> <cases> <ctest arguments...>
check() {
  local name=$1 expected=$2 filter=$3 entries=$4 cases=$5 answer=0
  shift 5
  GTEST_FILTER=$filter "$scripts/ctest-at-least.sh" "$entries" "$cases" "$tree" "$@" \
    >"$scratch/$name.out" 2>&1 || answer=$?
  verdict "$name" "$expected" "$answer"
}

check table 0 '*CorrectionOnTarget*' 2 180 -R '^table:'
check table-by-label 0 '*CorrectionOnTarget*' 2 180 -L '^threaded$'
check renamed-suite 1 '*CorrectionOnTarget*' 2 180 -R '^other:'
check filter-matching-nothing 1 '*CorrectionOffTarget*' 2 180 -R '^table:'
check a-case-short 1 '*CorrectionOnTarget*' 2 181 -R '^table:'
# After the runs above, so that an earlier run's log is there to be miscounted.
check regex-matching-nothing 1 '' 0 0 -R '^tabel:'
check label-matching-nothing 1 '' 0 0 -L '^thread$'
check an-entry-short 1 '' 4 0 -R '^(table|script)'
check entries-without-cases 0 '' 1 0 -R '^script$'
check failed-test 1 '' 1 0 -R '^failing$'

# test.sh's form: a process that died before its summary and passed when run again counts the
# cases of its second run; without that run it counts none.
log="$tree/Testing/Temporary/LastTest.log"
rm -f "$log" "$scratch/flaky-marker"
ctest --test-dir "$tree" --no-tests=error -R '^(table|flaky)' >/dev/null 2>&1 || true
cp "$log" "$scratch/first.log"
answer=0
"$scripts/ran-at-least.sh" 3 183 "$scratch/first.log" >/dev/null 2>&1 || answer=$?
verdict died-before-its-summary 1 "$answer"
ctest --test-dir "$tree" --rerun-failed >/dev/null 2>&1
answer=0
"$scripts/ran-at-least.sh" 3 183 "$scratch/first.log" "$log" >/dev/null 2>&1 || answer=$?
verdict died-then-passed-when-run-again 0 "$answer"
answer=0
"$scripts/ran-at-least.sh" 3 0 "$scratch/no-such.log" >/dev/null 2>&1 || answer=$?
verdict no-log 1 "$answer"

[ "$failures" -eq 0 ]
