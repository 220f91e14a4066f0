#!/usr/bin/env bash
# Creates a sample application directory for the update tool (both databases in CHARSET, default UTF8):
#   DIR/Velmora.fdb         target: the previous release with a customer's rows (app/sample/old-release.sql)
#   DIR/Update/Source.fdb   master: the new release (app/sample/new-release.sql)
#   DIR/Velmora.exe         a stand-in for the application's executable, which step 1 backs up
# Existing sample databases, backups and data scripts in DIR are replaced. The databases are created
# by the server on 127.0.0.1 (so they belong to the user `firebird`); the credentials come from
# ISC_USER / ISC_PASSWORD (scripts/firebird-env.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: $0 DIR [CHARSET]" >&2; exit 2; }
charset="${2:-UTF8}"
[[ "$charset" =~ ^[A-Za-z0-9_]+$ ]] || { echo "$0: not a character set name: $charset" >&2; exit 2; }

# shellcheck source=firebird-env.sh
. "$here/firebird-env.sh"

dir="$(realpath -m "$1")"
# The server runs as `firebird`: it must be able to create and write the files in both folders.
if [ "$(id -u)" -eq 0 ] && id firebird >/dev/null 2>&1; then
  install -d -o firebird -g firebird -m 0775 "$dir" "$dir/Update"
else
  mkdir -p "$dir/Update"
  chmod 0777 "$dir" "$dir/Update"
fi
rm -rf "$dir/Backup"
rm -f "$dir/Velmora.fdb" "$dir/Update/Source.fdb" "$dir/Result.SQL" "$dir/Result.LOB"

create() {  # database file, script
  printf "CREATE DATABASE '127.0.0.1:%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET %s;\nINPUT '%s';\n" "$1" "$charset" "$2" |
    isql-fb -q -b -ch UTF8 >/dev/null
}
create "$dir/Velmora.fdb" "$top/app/sample/old-release.sql"
create "$dir/Update/Source.fdb" "$top/app/sample/new-release.sql"
printf 'Stand-in for the Velmora executable of the sample.\n' > "$dir/Velmora.exe"
echo "Sample application directory: $dir"
