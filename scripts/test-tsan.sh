#!/usr/bin/env bash
# The comparison's concurrency (master and target read at the same time) under ThreadSanitizer:
# a clang build with -fsanitize=thread in build-tsan/ of the test programs that run it, then the
# comparison, extraction, dbcompare and update-step tests. Any report fails the test that raised
# it. The Firebird client and Qt libraries are not instrumented: tsan.supp lets their own calls go
# unheard, nothing else.
# VELMORA_TSAN_TESTS: another ctest -R selection; VELMORA_TSAN_TARGETS: other test programs to build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

export CXX=clang++
export VELMORA_BUILD_DIR="${VELMORA_TSAN_BUILD_DIR:-$top/build-tsan}"
export VELMORA_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DVELMORA_SANITIZE_THREAD=ON -DVELMORA_BUILD_BENCH=OFF -DVELMORA_MAN_PAGES=OFF"
export VELMORA_BUILD_TARGETS="${VELMORA_TSAN_TARGETS:-engine_tests dbcompare_tests app_tests}"
bash "$here/setup.sh"
# shellcheck source=firebird-env.sh
. "$here/firebird-env.sh"

export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$here/tsan.supp:second_deadlock_stack=1:exitcode=66"
selection="${VELMORA_TSAN_TESTS:-SideBySide|DBComparer|Compare|Extract|DbCompare|UpdateWorkflow|ConsoleRunner|MainWindow}"
ctest --test-dir "$VELMORA_BUILD_DIR" --output-on-failure -j2 -R "$selection"
