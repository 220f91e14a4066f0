#!/usr/bin/env bash
# Fuzzes the tokenizer, the Firebird script parser and the object body parser with clang's
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, seeded with the fixture
# scripts, the body seeds and the kept regression cases (every one of them runs first). Builds in a folder of its own (build-fuzz);
# the normal GCC build is not touched.
#
# Usage: scripts/fuzz.sh [seconds]   (default 60; one process: the machine is shared)
# A finding is written to build-fuzz/crash-*, leak-* or timeout-*: fix it and keep the input
# in tests/fuzz/regressions.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
seconds="${1:-60}"
build="${VELMORA_FUZZ_BUILD_DIR:-$top/build-fuzz}"

if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DBUILD_TESTING=OFF "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
fi
cmake --build "$build" -j2 --target parser_fuzz

corpus="$build/parser-corpus"
mkdir -p "$corpus"
"$build/tests/fuzz/parser_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$build/" -print_final_stats=1 \
  "$corpus" "$top/tests/fixtures" "$top/tests/fuzz/body-seeds" "$top/tests/fuzz/regressions"
