#!/usr/bin/env bash
# Measures varnel-server from outside its process, with the load program of
# bench/server (release build), every figure beside GET /v1/health through
# the same client in the same run, rounds alternated, medians printed:
#   1. verified submissions a second, 32 clients, SQLite;
#   2. rank (around a random player) and top-100 latencies with 1,000,000
#      scores on one board, SQLite, then PostgreSQL (a cluster of its own in
#      a temporary folder, run as the postgres user, on a Unix socket).
#   bash scripts/bench-server.sh [ROUNDS [PARTS]]   ROUNDS default 5; PARTS any of
#     submit sqlite postgresql (default all three); BENCH_SCORES=N fills N scores
# Figures go in bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-5}"
parts="${2:-submit sqlite postgresql}"
scores="${BENCH_SCORES:-1000000}"
want() { [[ " $parts " == *" $1 "* ]]; }
bash scripts/setup.sh release varnel-server
cmake --build --preset release -j"$(nproc 2>/dev/null || echo 2)" --target varnel_server_load
server=build/release/src/server/varnel-server
load=build/release/bench/varnel_server_load

work="$(mktemp -d /tmp/varnel-bench-XXXXXX)"
pids=()
pgbin=""
pgas=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  if [ -n "$pgbin" ] && [ -f "$work/pg/data/postmaster.pid" ]; then
    "${pgas[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# Starts the server on a free port; sets $port and $pid.
serve() {
  local name="$1"
  shift
  "$server" --listen 127.0.0.1:0 "$@" >"$work/$name.out" 2>"$work/$name.log" &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 300); do
    grep -q "listening on" "$work/$name.out" 2>/dev/null && break
    sleep 0.1
  done
  port="$(grep -o '[0-9]*$' "$work/$name.out")"
}
stop() {
  kill "$pid"
  wait "$pid" || true
}

# Enough records that no round runs out: 2 s rounds at up to 16,000 a second.
records=$((rounds * 2 * 16000))
if want submit; then
  echo "== submissions, SQLite, 32 clients"
  serve submit --db "sqlite:$work/submit.sqlite"
  "$load" submit --port "$port" --clients 32 --rounds "$rounds" --seconds 2 --records "$records"
  stop
fi

if want sqlite; then
  echo "== rank and top 100, SQLite, $scores scores"
  "$load" fill --db "sqlite:$work/read.sqlite" --scores "$scores"
  serve read-sqlite --db "sqlite:$work/read.sqlite" --quiet
  "$load" read --port "$port" --players "$scores" --clients 8 --rounds "$rounds" --requests 4000
  stop
fi

want postgresql || exit 0
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
  echo "PostgreSQL is not installed: no figures for it (scripts/setup.sh installs postgresql-15)" >&2
  pgbin=""
  exit 0
fi
echo "== rank and top 100, PostgreSQL, $scores scores"
mkdir -p "$work/pg"
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$work/pg"
  chmod 755 "$work"
  pgas=(runuser -u postgres --)
fi
"${pgas[@]}" "$pgbin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 --locale=C >"$work/initdb.log" 2>&1
"${pgas[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
  -o "-k $work/pg -c listen_addresses=" start >/dev/null
url="postgresql://postgres@/postgres?host=$work/pg"
"$load" fill --db "$url" --scores "$scores"
serve read-pg --db "$url" --quiet
"$load" read --port "$port" --players "$scores" --clients 8 --rounds "$rounds" --requests 4000
stop
echo "== submissions, PostgreSQL, 32 clients (no goal; for comparison)"
serve submit-pg --db "$url"
"$load" submit --port "$port" --clients 32 --rounds "$rounds" --seconds 2 --records "$records"
stop
