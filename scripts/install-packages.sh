#!/usr/bin/env bash
# Installs every Debian package the project needs; quiet and quick when all are there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2 firebird3.0-examples
  qt6-base-dev
  clang libfuzzer-14-dev  # the sanitizer build and the parser fuzz target (scripts/fuzz.sh)
  python3-jsonschema  # dbcompare's tests validate the JSON plan against its schema
  help2man gzip man-db  # the manual pages, made from the programs' --help
  dpkg-dev lintian desktop-file-utils  # the Debian package (scripts/package.sh, scripts/test-package.sh)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
