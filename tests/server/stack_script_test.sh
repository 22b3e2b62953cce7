#!/usr/bin/env bash
# scripts/stack on its own: start in a fresh folder (as root: one inside a closed 0700 folder, which the
# postgres user cannot enter), status, the database and client.json, a second start, stop.
set -euo pipefail
stack=$1
export VELORIA_SERVER_BIN=$2
outer=$(mktemp -d)
data=$outer/stack
cleanup() {
  "$stack" stop --data "$data" >/dev/null 2>&1 || true
  for link in "$data/pgdata" "$data/run"; do
    if [ -L "$link" ]; then target=$(readlink -f "$link"); rm -rf "$target"; rmdir "$(dirname "$target")" 2>/dev/null || true; fi
  done
  rm -rf "$outer"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

q() { psql -X -q -h "$data/run" -U postgres -d veloria -tAc "$1"; }

"$stack" status --data "$data" >/dev/null && fail "status says running before start"
"$stack" start --data "$data" --port 0 >/dev/null || fail "start"
"$stack" status --data "$data" >/dev/null || fail "status after start"
url=$(sed -n 's/.*"url": "\(.*\)".*/\1/p' "$data/client.json")
[[ $url =~ ^http://127\.0\.0\.1:[0-9]+$ ]] || fail "client.json url: $url"
[ "$(stat -c %a "$data/jwt_secret")" = 600 ] || fail "jwt_secret mode"
q 'create table kept (x int); insert into kept values (7)'
"$stack" start --data "$data" --port 0 | grep -q "already running" || fail "second start"
"$stack" stop --data "$data" >/dev/null || fail "stop"
"$stack" status --data "$data" >/dev/null && fail "status after stop"
"$stack" start --data "$data" --port 0 >/dev/null || fail "restart"
[ "$(q 'select x from kept')" = 7 ] || fail "data lost on restart"
echo ok
