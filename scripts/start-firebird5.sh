#!/usr/bin/env bash
# Starts the Firebird 5 server beside Firebird 3 when its files are at hand (the shared firebird5
# folder next to the checkout, or VELMORA_FB5_DIST), on 127.0.0.1:${VELMORA_FB5_PORT:-3051}, from a
# writable folder (VELMORA_FB5_DIR, default /var/tmp/velmora-fb5). Without the files it says so in
# one line and succeeds: the suite then runs its Firebird 3 cases only.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=firebird5-env.sh
. "$here/firebird5-env.sh" --locate-only
if [ -z "${VELMORA_FB5_DIST:-}" ]; then
  echo "Firebird 5: no server files (shared/firebird5) found; the end-to-end cases run on Firebird 3 only"
  exit 0
fi
bash "$VELMORA_FB5_DIST/fb5.sh" start "$VELMORA_FB5_DIR" "$VELMORA_FB5_PORT" >/dev/null
