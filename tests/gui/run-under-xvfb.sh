#!/usr/bin/env bash
# Runs one command against a private Xvfb server and stops the server afterwards.
#   run-under-xvfb.sh <command> [arguments...]
# The server picks a free display number itself (-displayfd), so any number of these can run at
# once (ctest -j) without racing for a display. DISPLAY names it for the command; the command's exit
# status is this script's. The server's own output is shown only when the command fails.
# -noreset keeps the server from starting afresh whenever its last client goes (between two test
# cases), when it would refuse the next connection for a moment.
# The command is stopped after MIVO_XVFB_TIMEOUT seconds (240 unless set), before CTest's own
# timeout would kill this script and leave the server running.
set -uo pipefail

if (($# == 0)); then
  echo "usage: $0 <command> [arguments...]" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX") || exit 1
server=""
cleanup() {
  if [[ -n "$server" ]] && kill -0 "$server" 2>/dev/null; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

: >"$work/display"
# Xvfb writes the display number and a newline to the descriptor once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!

display=""
for ((tries = 0; tries < 200; ++tries)); do # up to 20 s on a loaded machine
  # read succeeds only on a whole line, so a number still being written is not taken.
  if IFS= read -r line <"$work/display" && [[ -n "$line" ]]; then
    display=$line
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [[ -z "$display" ]]; then
  echo "run-under-xvfb: Xvfb did not start" >&2
  cat "$work/server.log" >&2
  exit 1
fi

DISPLAY=":$display" timeout --kill-after=5 "${MIVO_XVFB_TIMEOUT:-240}" "$@"
status=$?
if ((status != 0)); then
  echo "run-under-xvfb: '$1' failed with status $status on display :$display; Xvfb said:" >&2
  cat "$work/server.log" >&2
fi
exit "$status"
