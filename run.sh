#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
host="$build/HostApp/MivoHost"
if [[ -x "$host" ]]; then
  exec "$host" "$@"
fi
echo "Built the plug-ins in $build: the VST 2.4 library libMv6n.so and the AAX bundle Mv6n.aaxplugin."
echo "MivoHost, the stand-alone program that runs Mv6n, is not part of this tree yet: there is no main job to run."
