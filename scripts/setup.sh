#!/usr/bin/env bash
# Sets up everything: packages, a running Firebird server on 127.0.0.1 (and Firebird 5 on port 3051
# when its files are at hand; VELMORA_FB5=0 leaves it out), the build.
# VELMORA_BUILD_DIR: the build folder (default build/); VELMORA_CMAKE_ARGS: more configure
# arguments; CXX: the compiler of a new build folder; VELMORA_BUILD_TARGETS: build only these targets
# (default: everything). Warnings are errors here.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

bash "$here/install-packages.sh"
bash "$here/start-firebird.sh"
# Firebird 5 beside it when its files are at hand (else one line says the suite runs on Firebird 3 only).
[ "${VELMORA_FB5:-1}" = 0 ] || bash "$here/start-firebird5.sh"

# Scratch databases of the tests live here; the server runs as the firebird user.
install -d -m 1777 "${VELMORA_SCRATCH_DIR:-/tmp/velmora-scratch}"

build="${VELMORA_BUILD_DIR:-$top/build}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build_type=()
[ -f "$build/CMakeCache.txt" ] || build_type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# shellcheck disable=SC2086
cmake -S "$top" -B "$build" -G Ninja "${build_type[@]}" "${launcher[@]}" -DVELMORA_WARNINGS_AS_ERRORS=ON \
  ${VELMORA_CMAKE_ARGS:-} >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j2 ${VELMORA_BUILD_TARGETS:+--target $VELMORA_BUILD_TARGETS}
