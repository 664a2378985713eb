#!/usr/bin/env bash
# `make play` with the real server and a stand-in game that only notes how it was started:
# a port something else listens on stops it with a message; on a free port the game is pointed
# at a server whose accounts are in the server's own default file, and an older make play's
# file is carried over to it.
#   play_test.sh SOURCE_DIR SERVER_BINARY
set -uo pipefail
source_dir=$1
server_bin=$2
fail() { echo "play test: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brimble-play.XXXXXX") || fail "no temporary folder"
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

build=$work/build
mkdir -p "$build/src" "$build/server" "$work/data"
ln -s "$server_bin" "$build/server/brimble-server"
printf '#!/usr/bin/env bash\necho "$*" >"%s/game-args"\n' "$work" >"$build/src/brimble"
chmod +x "$build/src/brimble"
# -o build: the build folder is the stand-in above, never configured or built.
play() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" -o build play BUILD="$build" DATA_DIR="$work/data" PORT="$1"; }

# Another server holds a port the system chose.
"$server_bin" --listen 127.0.0.1:0 --db "sqlite:$work/other.sqlite" >"$work/other.log" 2>&1 &
holder=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*event=listening .*port=\([0-9]*\).*/\1/p' "$work/other.log")
  [ -n "$port" ] && break
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || fail "the port holder did not start: $(cat "$work/other.log")"

play "$port" >"$work/taken.out" 2>&1 && fail "make play went on although port $port is taken"
grep -q "port $port is taken" "$work/taken.out" || fail "make play did not say the port is taken: $(cat "$work/taken.out")"
[ -e "$work/game-args" ] && fail "make play started the game against another program's port"

kill "$holder" && wait "$holder"
holder=

# The port is free now: an older make play's database is carried over to the server's default
# name, the server starts on it and the game is pointed at it.
"$server_bin" --listen 127.0.0.1:0 --db "sqlite:$work/data/server.sqlite" >"$work/old.log" 2>&1 &
holder=$!
for _ in $(seq 100); do
  grep -q 'event=listening' "$work/old.log" && break
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.1
done
kill "$holder" && wait "$holder"
holder=
[ -f "$work/data/server.sqlite" ] || fail "no older database to carry over: $(cat "$work/old.log")"

play "$port" >"$work/free.out" 2>&1 || fail "make play failed on a free port: $(cat "$work/free.out")"
[ "$(cat "$work/game-args" 2>/dev/null)" = "--server http://127.0.0.1:$port" ] ||
  fail "the game was not pointed at the local server: $(cat "$work/game-args" 2>/dev/null)"
[ -f "$work/data/brimble-server.sqlite" ] && [ ! -e "$work/data/server.sqlite" ] ||
  fail "the server's accounts are not in brimble-server.sqlite: $(ls "$work/data")"
grep -q "db=sqlite:$work/data/brimble-server.sqlite" "$work/free.out" ||
  fail "make play's server did not open the default file: $(cat "$work/free.out")"
echo "play test: a taken port stops make play; a free one starts the game on the server's default file"
