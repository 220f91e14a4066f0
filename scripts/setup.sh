#!/usr/bin/env bash
# Sets up everything: packages, a running Firebird server on 127.0.0.1, the build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

bash "$here/install-packages.sh"
bash "$here/start-firebird.sh"

# Scratch databases of the tests live here; the server runs as the firebird user.
install -d -m 1777 "${VELMORA_SCRATCH_DIR:-/tmp/velmora-scratch}"

build="${VELMORA_BUILD_DIR:-$top/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2
