#!/usr/bin/env bash
# Sets up everything and runs the whole test suite against the real Firebird server.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

bash "$here/setup.sh"
# shellcheck source=firebird-env.sh
. "$here/firebird-env.sh"

export QT_QPA_PLATFORM=offscreen
cd "${VELMORA_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j2 "$@"
# A short run of the parser fuzz target (its own clang build; every kept regression case runs).
bash "$here/fuzz.sh" 60
