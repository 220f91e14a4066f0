#!/usr/bin/env bash
# Builds the Debian package build/package/velmora-update_<version>_amd64.deb (sets everything up
# first, as scripts/setup.sh does) and prints its path. Install it with
#   apt install ./build/package/velmora-update_<version>_amd64.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
build="${VELMORA_BUILD_DIR:-$top/build}"

# Only what the package holds is built (the tests are not needed for it).
VELMORA_BUILD_TARGETS="velmora-update velmora-update-console dbcompare man_pages package_changelog" \
  bash "$here/setup.sh" >&2
rm -f "$build"/package/velmora-update_*.deb
(cd "$build" && cpack -G DEB >&2)
debs=("$build"/package/velmora-update_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: no package was built" >&2; exit 1; }
echo "${debs[0]}"
