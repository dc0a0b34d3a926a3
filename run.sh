#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts MivoHost (it needs an X
# display; zenity gives its file and folder chooser).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
# Without a display MivoHost says so on standard error and ends with status 255.
exec "$build/MivoHost"
