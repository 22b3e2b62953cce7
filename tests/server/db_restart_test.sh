#!/usr/bin/env bash
# The data API across a restart of PostgreSQL: every worker holds a connection the restart cut, and the
# first write each of them sends afterwards still succeeds. Uses its own throwaway stack.
set -euo pipefail
stack=$1
export VELORIA_SERVER_BIN=$2
outer=$(mktemp -d)
chmod o+x "$outer"
data=$outer/stack
cleanup() {
  "$stack" discard --data "$data" >/dev/null 2>&1 || true
  rm -rf "$outer"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$stack" start --data "$data" --port 0 >/dev/null || fail "start"
url=$(jq -r .url "$data/client.json")
anon=$(jq -r .anon_key "$data/client.json")
token=$(curl -sf "$url/auth/v1/signup" -H "apikey: $anon" -H 'Content-Type: application/json' \
  -d "{\"email\":\"restart-$RANDOM$RANDOM@example.test\",\"password\":\"correct horse 1\"}" | jq -r .access_token)
[ -n "$token" ] && [ "$token" != null ] || fail "sign-up"

# More writes at once than there are workers, so every worker opens its connection.
writes() {
  seq 48 | xargs -P 48 -I{} curl -s -o /dev/null -w '%{http_code}\n' "$url/rest/v1/tasks" \
    -H "apikey: $anon" -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    -H 'Prefer: return=minimal' -d '{"title":"Across a restart {}","task_date":"2031-04-04","is_done":false}'
}
before=$(writes | sort | uniq -c | tr -s ' ')
[ "$before" = " 48 201" ] || fail "writes before the restart: $before"

pgdata=$(readlink -f "$data/pgdata")
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u postgres --); else as_pg=(); fi
pgbin=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || dirname "$(command -v pg_ctl)")
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdata" -m fast -w restart >/dev/null || fail "PostgreSQL restart"

after=$(writes | sort | uniq -c | tr -s ' ')
[ "$after" = " 48 201" ] || fail "writes after the restart: $after"
echo ok
