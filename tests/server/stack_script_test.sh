#!/usr/bin/env bash
# scripts/stack on its own: start in a fresh folder (as root: one inside a closed 0700 folder, which the
# postgres user cannot enter), status, the database and client.json, a second start, stop; as root, a
# cluster whose parent folders are closed after the start (the app makes its data folder, the default
# stack's parent, the user's alone) keeps running through a checkpoint.
set -euo pipefail
stack=$1
export VELORIA_SERVER_BIN=$2
outer=$(mktemp -d)
data=$outer/stack
open_data=$outer/open/veloria/stack
next=$outer/next
cleanup() {
  for d in "$data" "$open_data" "$next"; do
    "$stack" discard --data "$d" >/dev/null 2>&1 || true
  done
  rm -rf "$outer"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

q() { psql -X -q -h "$data/run" -U postgres -d veloria -tAc "$1"; }

XDG_DATA_HOME=$outer/xdg "$stack" discard >/dev/null 2>&1 && fail "discard without --data (the app's own stack)"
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
if [ "$(id -u)" -eq 0 ]; then
  # Started in an open folder, then closed as the app closes its data folder.
  chmod 0755 "$outer"
  "$stack" start --data "$open_data" --port 0 >/dev/null || fail "start in an open folder"
  url=$(sed -n 's/.*"url": "\(.*\)".*/\1/p' "$open_data/client.json")
  chmod 0700 "$outer/open/veloria"
  psql -X -q -h "$open_data/run" -U postgres -d veloria -tAc checkpoint >/dev/null ||
    fail "checkpoint once the folders above the cluster were closed"
  curl -sf "$url/auth/v1/health" >/dev/null ||
    fail "stack down once the folders above the cluster were closed"
  # A throwaway stack whose folder was deleted while it ran: the next start stops and removes its cluster.
  gone=$outer/gone
  "$stack" start --data "$gone" --port 0 >/dev/null || fail "start of a throwaway stack"
  gone_home=$(dirname "$(readlink -f "$gone/pgdata")")
  kill "$(cat "$gone/server.pid")"
  rm -rf "$gone"
  "$stack" start --data "$next" --port 0 >/dev/null || fail "start after a throwaway stack"
  [ ! -e "$gone_home" ] || fail "the deleted stack's cluster was left in $gone_home"
  [ -d "$(readlink -f "$open_data/pgdata")" ] || fail "a live stack's cluster was removed"
fi
echo ok
