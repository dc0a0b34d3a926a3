#!/usr/bin/env bash
# The configuration's check that every test which starts or reaches a thread of ours runs under
# ThreadSanitizer (mivo_check_threaded_listed, mivo_check_thread_starters in
# cmake/MivoTargets.cmake), run in CMake's script mode over a small tree written here. One case a
# row: a file and its line, whether the test file is listed in THREADED, and whether the
# configuration must pass (0) or stop (1).
set -euo pipefail
targets=$(cd "$(dirname "$0")/../../cmake" && pwd)/MivoTargets.cmake
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mivo-threaded-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Every source MIVO_THREAD_STARTERS names exists in the tree, starting its thread; then the test
# files of one folder are checked against its THREADED list, and the whole tree for sources that
# start a thread unnamed.
cat >"$scratch/check.cmake" <<'CHECK'
cmake_minimum_required(VERSION 3.22)
include(${MIVO_TARGETS})
set(starters ${MIVO_THREAD_STARTERS})
while(starters)
  list(POP_FRONT starters source names)
  file(WRITE ${PROJECT_SOURCE_DIR}/${source} "    worker_ = std::thread([this] { run(); });\n")
endwhile()
file(GLOB sources ${PROJECT_SOURCE_DIR}/tests/folder/*_test.cpp)
mivo_check_threaded_listed("${sources}" "${THREADED}")
mivo_check_thread_starters()
CHECK

failures=0
# check <name> <expected> <path in the tree> <line> [<THREADED>]
check() {
  local name=$1 expected=$2 path=$3 line=$4 threaded=${5:-} tree="$scratch/$1" answer=0
  mkdir -p "$tree/tests/folder" "$(dirname "$tree/$path")"
  printf '// A file of the tree.\n%s\n' "$line" >"$tree/$path"
  cmake -DMIVO_TARGETS="$targets" -DPROJECT_SOURCE_DIR="$tree" -DTHREADED="$threaded" -P "$scratch/check.cmake" \
    >"$scratch/$name.out" 2>&1 || answer=1
  # Stopped for the reason checked, not for another error.
  if [ "$answer" -eq 1 ] && ! tr -s ' \n' '  ' <"$scratch/$name.out" \
       | grep -Eq 'ThreadSanitizer would never run it|would never run under ThreadSanitizer'; then
    answer=2
  fi
  if [ "$answer" -ne "$expected" ]; then
    echo "FAILED: $name answered $answer, expected $expected"
    sed 's/^/    /' "$scratch/$name.out"
    failures=$((failures + 1))
  else
    echo "ok: $name ($answer)"
  fi
}

check no-thread 0 tests/folder/Quiet_test.cpp 'EXPECT_EQ(queue.size(), 0u);'
check own-thread 1 tests/folder/Own_test.cpp 'std::thread worker([&] { queue.push(1); });'
check own-thread-listed 0 tests/folder/Own_test.cpp 'std::thread worker([&] { queue.push(1); });' Own_test.cpp
check own-async 1 tests/folder/Async_test.cpp 'auto done = std::async(std::launch::async, [] {});'
check starts-the-core 1 tests/folder/Intake_test.cpp '    startCore(kWhenAddedAnalyze, true);'
check makes-a-core 1 tests/folder/Reporter_test.cpp '    AppCore core(&effect.effect, nullptr, services);'
check makes-a-core-listed 0 tests/folder/Reporter_test.cpp '    AppCore core(&effect.effect, nullptr, services);' \
  'Other_test.cpp;Reporter_test.cpp'
check only-the-core-services 0 tests/folder/Services_test.cpp '    AppCoreServices services;'
check starts-a-timer 1 tests/folder/Usage_test.cpp '    client.startTimer();'
check renders-on-a-thread 1 tests/folder/Render_test.cpp '    fakeaax::renderOnThread(procedure, {&record});'
check reveals 1 tests/folder/Reveal_test.cpp '    EXPECT_TRUE(mivodesktop::revealInFileManager("/srv"));'
check unnamed-source-starts-a-thread 1 platform/poll/Poller.cpp '    poller_ = std::thread(&Poller::run, this);'
check unnamed-source-starts-a-boost-thread 1 srv-core/Ticker.cpp '    thread_ = boost::thread(&Ticker::run, this);'
check unnamed-helper-starts-a-thread 1 tests/common/Server.cpp '    std::jthread serving{[this] { serve(); }};'
check a-thread-member-only 0 HostApp/Worker.h '    std::thread worker_; // started by start()'

[ "$failures" -eq 0 ]
