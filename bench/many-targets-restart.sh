#!/usr/bin/env bash
# A many-target run cut off by a server restart, then started again, converges: every target ends
# with the master's metadata (the server's own isql -x) and its customer rows.
#
# It needs a server of its own to restart (never the shared one): a Firebird 5 server from
# /work/shared/firebird5/fb5.sh (or FB5_SCRIPT) in FB5_DIR on FB5_PORT. The server is started,
# COUNT targets of three older releases are made on it, dbcompare --execute --jobs 2 runs and the
# server is stopped after DELAY seconds and started again; dbcompare runs a second time; then
# each target is compared with the master by isql -x (only the CREATE DATABASE comment differs) and
# by its rows. The server is stopped at the end. Exit status 0 when every target converged.
# usage: bash bench/many-targets-restart.sh [COUNT] [DELAY]   (defaults 8 and 3)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
count=${1:-8}
delay=${2:-3}
fb5=${FB5_SCRIPT:-/work/shared/firebird5/fb5.sh}
fb5dir=${FB5_DIR:-/tmp/velmora-fb5}
port=${FB5_PORT:-3061}
dbcompare=${DBCOMPARE:-$root/build/tools/dbcompare/dbcompare}

bash "$fb5" start "$fb5dir" "$port" >/dev/null
trap 'bash "$fb5" stop "$fb5dir" >/dev/null' EXIT
eval "$(bash "$fb5" env "$fb5dir")"
export ISC_USER ISC_PASSWORD
ISQL="$FB5_HOME/bin/isql"
CONN_PREFIX="127.0.0.1/$port:"
. "$here/many-targets-lib.sh"
dir=$fb5dir/db/many-targets
rm -rf "$dir"; mkdir -p "$dir"; chmod 777 "$dir"
make_targets "$dir" "$count"
master="${CONN_PREFIX}$dir/master.fdb"
rows() { printf 'select id, name, city from customers order by id;\nselect id, customer_id, issued, amount from invoices order by id;\n' |
  "$ISQL" -q -ch UTF8 "$1"; }
extract() { "$ISQL" -x -ch UTF8 "$1" | grep -v -F '/* CREATE DATABASE '; }
rows "${CONN_PREFIX}$dir/t01.fdb" > "$dir/rows-before.txt"

status=0
"$dbcompare" --execute --jobs 2 --out "$dir/out-1" "$master" --targets "$dir/targets.txt" >"$dir/summary-1.txt" 2>"$dir/err-1.txt" &
pid=$!
sleep "$delay"
bash "$fb5" stop "$fb5dir" >/dev/null
bash "$fb5" start "$fb5dir" "$port" >/dev/null
wait "$pid" || status=$?
echo "first run (server restarted after $delay s): exit status $status"
cat "$dir/summary-1.txt"

status=0
"$dbcompare" --execute --jobs 2 --out "$dir/out-2" "$master" --targets "$dir/targets.txt" >"$dir/summary-2.txt" 2>"$dir/err-2.txt" || status=$?
echo "second run: exit status $status"
cat "$dir/summary-2.txt"

extract "$master" > "$dir/master.x"
bad=0
while read -r target; do
  if ! diff -q <(extract "$target") "$dir/master.x" >/dev/null; then echo "metadata differs: $target"; bad=1; fi
  if ! diff -q <(rows "$target") "$dir/rows-before.txt" >/dev/null; then echo "rows differ: $target"; bad=1; fi
done < "$dir/targets.txt"
[ "$status" = 0 ] && [ "$bad" = 0 ] && echo "converged: all $count targets match the master with their rows" && exit 0
echo "not converged"; exit 1
