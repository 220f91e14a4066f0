#!/usr/bin/env bash
# Starts the Firebird server when 127.0.0.1:3050 does not answer, and waits until it does.
# There is no systemd on these machines: the guardian is started as a daemon directly.
set -euo pipefail

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

port_open && exit 0

if ! pidof fbguard >/dev/null 2>&1; then
  install -d -o firebird -g firebird -m 0775 /run/firebird3.0
  rm -f /run/firebird3.0/firebird.pid
  start-stop-daemon --start --quiet --chuid firebird --pidfile /run/firebird3.0/firebird.pid \
    --exec /usr/sbin/fbguard -- -daemon -forever -pidfile /run/firebird3.0/firebird.pid >/dev/null 2>&1 || true
fi

for _ in $(seq 1 60); do
  port_open && exit 0
  sleep 0.5
done
echo "error: the Firebird server did not answer on 127.0.0.1:3050 within 30 seconds" >&2
echo "       (check /var/log/firebird/firebird3.0.log)" >&2
exit 1
