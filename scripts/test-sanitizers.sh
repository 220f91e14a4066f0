#!/usr/bin/env bash
# The whole suite once more, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/. Leaks are reported except inside the libraries listed in lsan.supp.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

export CXX=clang++
# The end-to-end cases on Firebird 5 ran in the GCC build's suite; this run keeps to Firebird 3.
export VELMORA_FB5=0
export VELMORA_BUILD_DIR="${VELMORA_SANITIZE_BUILD_DIR:-$top/build-sanitize}"
export VELMORA_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF -DVELMORA_MAN_PAGES=OFF"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
exec bash "$here/test.sh" "$@"
