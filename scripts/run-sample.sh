#!/usr/bin/env bash
# Sets everything up, creates the sample application directory sample/ (or the one given) and runs
# the update on it: the update window when a display is present, the console runner otherwise.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
dir="${1:-$top/sample}"

bash "$here/setup.sh"
bash "$here/make-sample.sh" "$dir"
# shellcheck source=firebird-env.sh
. "$here/firebird-env.sh"

build="${VELMORA_BUILD_DIR:-$top/build}"
cd "$dir"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/velmora-update"
fi
exec "$build/app/velmora-update-console"
