#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each of them for a bounded time on a scratch copy of its seed
# corpus, with its dictionary when it has one. A crash, a leak, a timeout, running out of memory or
# any sanitizer report fails the step; the log then holds the input that caused it, as a path and
# as Base64, so it can be replayed: fuzz_<name> <file>. Fewer targets than the step expects, or a
# target that ran no input, fail it as well.
#
#   MIVO_FUZZ_SECONDS  seconds each target runs (default 20)
#   MIVO_JOBS          parallel compile jobs (default: every core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
jobs=${MIVO_JOBS:-$(nproc)}
seconds=${MIVO_FUZZ_SECONDS:-20}

# -O1 with line tables (-g1), as libFuzzer's own examples build: every sanitizer check stays and the
# reports keep their file and line; -O2 with full debug information took about a fifth more CPU
# time to build, and -O0 no less than -O1.
"$root/scripts/configure-ninja.sh" "$build" "$root" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVO_FUZZ=ON \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
cmake --build "$build" -j "$jobs" --target fuzz_all

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mivo-fuzz-check-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The sanitizers' settings are the step's own, whatever the caller exported for the unit tests; the
# leak check without the __tls_get_addr interception, as in test.sh, so that its tracer never
# misreads a dynamic TLS block.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset LSAN_OPTIONS

mapfile -t targets < <(find "$build/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)
# Every target there is, at least: raise it with a new target.
expected_targets=12
if ((${#targets[@]} < expected_targets)); then
  echo "Fuzz step: ${#targets[@]} fuzz target(s) built, at least $expected_targets expected" >&2
  exit 1
fi

failed=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus="$scratch/$name/corpus"
  artifacts="$scratch/$name/artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$root/tests/fuzz/corpus/$name" ]; then
    cp -R "$root/tests/fuzz/corpus/$name/." "$corpus/"
  fi
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
           -print_final_stats=1 -artifact_prefix="$artifacts/")
  # The settings reader refuses files past 1 MiB unread: its inputs may grow one byte beyond that.
  if [ "$name" = host_settings ]; then
    options+=(-max_len=1048577)
  fi
  if [ -f "$root/tests/fuzz/dict/$name.dict" ]; then
    options+=(-dict="$root/tests/fuzz/dict/$name.dict")
  fi
  echo "=== $target: ${seconds} s from $(find "$corpus" -type f | wc -l) seed(s)"
  status=0
  (cd "$scratch/$name" && "$build/tests/fuzz/$target" "${options[@]}" "$corpus") >"$scratch/$name/log" 2>&1 || status=$?
  # Every finding leaves a file in the artifacts folder (crash-, leak-, timeout-, oom-...).
  findings=$(find "$artifacts" -type f | sort)
  # A run that tried no input checked nothing.
  executed=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$scratch/$name/log" | tail -n 1)
  if [ "$status" -eq 0 ] && [ -z "$findings" ] && [ "${executed:-0}" -eq 0 ]; then
    failed+=("$target")
    tail -n 50 "$scratch/$name/log"
    echo "=== $target FAILED: it ran no input"
    continue
  fi
  if [ "$status" -eq 0 ] && [ -z "$findings" ]; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added):' "$scratch/$name/log" | tr '\n' ' '
    echo
    continue
  fi
  failed+=("$target")
  # The report comes last; before it, one line for every input that found something new.
  tail -n 200 "$scratch/$name/log"
  echo "=== $target FAILED (exit status $status)"
  for finding in $findings; do
    echo "--- reproducer $(basename "$finding") ($(stat -c %s "$finding") bytes), Base64:"
    base64 -w 76 "$finding"
    echo "--- replay: base64 -d > input (paste the lines above), then $target input"
  done
done

echo "Fuzz step, CPU time:"
times
if ((${#failed[@]} > 0)); then
  echo "Fuzz step: ${failed[*]} failed" >&2
  exit 1
fi
echo "Fuzz step: ${#targets[@]} target(s) held"
