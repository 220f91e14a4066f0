#!/usr/bin/env bash
# Twenty targets of three older releases brought to one master by one dbcompare run, with
# --jobs 1 and then (the targets made again) with --jobs 2; prints both times and their ratio.
# usage: bash bench/many-targets.sh [COUNT]      (a benchmark, run by hand; not a test)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
. "$root/scripts/firebird-env.sh"
. "$here/many-targets-lib.sh"
count=${1:-20}
dbcompare=${DBCOMPARE:-$root/build/tools/dbcompare/dbcompare}
dir=$(mktemp -d "${VELMORA_SCRATCH_DIR:-/tmp/velmora-scratch}/many-targets.XXXXXX")
chmod 777 "$dir"
trap 'rm -rf "$dir"' EXIT

declare -A took
for jobs in 1 2; do
  make_targets "$dir" "$count"
  start=$(date +%s.%N)
  status=0
  "$dbcompare" --execute --jobs "$jobs" --out "$dir/out-$jobs" "${CONN_PREFIX}$dir/master.fdb" --targets "$dir/targets.txt" \
    >"$dir/summary-$jobs.txt" 2>/dev/null || status=$?
  took[$jobs]=$(echo "$(date +%s.%N) - $start" | bc)
  echo "--jobs $jobs: ${took[$jobs]} s, exit status $status, $(tail -n 1 "$dir/summary-$jobs.txt")"
done
echo "ratio jobs 1 / jobs 2: $(echo "scale=2; ${took[1]} / ${took[2]}" | bc)"
