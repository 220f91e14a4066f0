#!/usr/bin/env bash
# The long run of the random release pairs: every seed of the range (default 1-200) builds its
# two releases, updates one into the other with dbcompare and compares isql-fb -x of both. Prints
# the failures and the count of seeds that converge, and the time taken.
#   bench/random-release-pairs.sh [FIRST-LAST]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
build="${VELMORA_BUILD_DIR:-$top/build}"
# shellcheck source=../scripts/firebird-env.sh
. "$top/scripts/firebird-env.sh"
start=$(date +%s)
VELMORA_RANDOM_SEEDS="${1:-1-200}" "$build/tests/dbcompare/dbcompare_tests" \
  --gtest_filter='DbCompareRandomReleases.*' | grep -E 'seed [0-9]+|converge|Failure' | sort -u
echo "seconds: $(( $(date +%s) - start ))"
