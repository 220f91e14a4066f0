#!/usr/bin/env bash
# The Debian package as an administrator meets it: builds it (reusing build/), installs it with apt,
# runs the installed programs (dbcompare --version and --check on two scratch databases, the console
# runner on the sample application directory), renders each manual page and has lintian find no error.
# Needs root (apt install); any failure ends the script with a non-zero status.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
export DEBIAN_FRONTEND=noninteractive
step() { echo "== test-package: $*"; }
trap 'echo "test-package: FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR

step "building the package"
deb="$(bash "$here/package.sh" </dev/null)"
echo "$deb"

step "lintian"
# Errors fail the run; warnings are shown.
lintian --fail-on error --no-tag-display-limit "$deb"

step "apt install $deb"
# --reinstall: the same version may already be installed from an earlier run.
apt-get install -y -q --reinstall "$(realpath "$deb")" </dev/null
dpkg-query -W -f='${Package} ${Version}\nDepends: ${Depends}\n' velmora-update
depends="$(dpkg-query -W -f='${Depends}' velmora-update)"
for library in libfbclient2 libqt6widgets6; do
  [[ "$depends" == *"$library"* ]] || { echo "the package does not depend on $library" >&2; exit 1; }
done
version="$(sed -nE 's/^project\(VelmoraUpdate VERSION ([0-9.]+).*/\1/p' "$top/CMakeLists.txt")"
[ "$(dpkg-query -W -f='${Version}' velmora-update)" = "$version" ] ||
  { echo "the package's version is not the project's $version" >&2; exit 1; }

for program in velmora-update velmora-update-console dbcompare; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || { echo "$program is not installed in /usr/bin" >&2; exit 1; }
  step "$program --version"
  out="$("/usr/bin/$program" --version </dev/null)"
  echo "$out"
  [[ "$out" == "$program $version"* ]] || { echo "unexpected version line: $out" >&2; exit 1; }
  step "man -l /usr/share/man/man1/$program.1.gz"
  page="$(MANWIDTH=80 man -l "/usr/share/man/man1/$program.1.gz" </dev/null 2>&1 | col -b)"
  grep -q -- '--help' <<<"$page" || { echo "the page of $program does not render its options:" >&2; echo "$page" >&2; exit 1; }
  echo "$page" | head -4
done
test -f /usr/share/applications/velmora-update.desktop
test -f /usr/share/icons/hicolor/scalable/apps/velmora-update.svg
test -f /usr/share/doc/velmora-update/copyright

# shellcheck source=firebird-env.sh
. "$here/firebird-env.sh"
scratch="${VELMORA_SCRATCH_DIR:-/tmp/velmora-scratch}"
install -d -m 1777 "$scratch"
work="$(mktemp -d "$scratch/package-XXXXXX")"
chmod 0777 "$work"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

step "dbcompare --check on two scratch databases"
create() {  # database file, DDL
  printf "CREATE DATABASE '127.0.0.1:%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n%s\n" "$1" "$2" |
    isql-fb -q -b -ch UTF8 >/dev/null
}
create "$work/master.fdb" "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), CITY VARCHAR(40));"
create "$work/target.fdb" "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));"
status=0
/usr/bin/dbcompare --check "127.0.0.1:$work/master.fdb" "127.0.0.1:$work/target.fdb" </dev/null >/dev/null || status=$?
[ $status -eq 1 ] || { echo "dbcompare --check on differing databases: exit status $status, not 1" >&2; exit 1; }
/usr/bin/dbcompare --execute --check "127.0.0.1:$work/master.fdb" "127.0.0.1:$work/target.fdb" </dev/null >/dev/null
/usr/bin/dbcompare --check "127.0.0.1:$work/master.fdb" "127.0.0.1:$work/target.fdb" </dev/null >/dev/null
echo "exit status 1 before the update, 0 after it"

step "velmora-update-console on the sample"
bash "$here/make-sample.sh" "$work/sample" </dev/null
(cd "$work/sample" && /usr/bin/velmora-update-console </dev/null >"$work/console.log") ||
  { echo "velmora-update-console failed; its log:" >&2; cat "$work/console.log" >&2; exit 1; }
tail -3 "$work/console.log"
logs=("$work"/sample/Backup/*.log)
[ -f "${logs[0]}" ] || { echo "the console runner left no run log in Backup/" >&2; exit 1; }

echo "test-package: the installed package works"
