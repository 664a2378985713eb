#!/usr/bin/env bash
# Installs the build into a fresh prefix outside the build tree and runs what was installed from
# another folder, with no variable pointing at any data: the game must find its pictures, sounds,
# tracks and drives under its own prefix, and the server the tracks it checks uploads against.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/brimble-prefix.XXXXXX") || fail "no temporary prefix"
work=$(mktemp -d "${TMPDIR:-/tmp}/brimble-elsewhere.XXXXXX") || fail "no temporary folder"
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$prefix" "$work"
}
trap cleanup EXIT
# The programs name their folders as /proc/self/exe has them: without symbolic links.
prefix=$(cd "$prefix" && pwd -P) && work=$(cd "$work" && pwd -P) || fail "temporary folders vanished"
unset DESTDIR BRIMBLE_DATA_DIR

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

share=$prefix/share/brimble
for f in bin/brimble bin/brimble-server share/brimble/images/title.png share/brimble/music.wav \
         share/brimble/tracks/track1.json share/brimble/paths/track8/slot4_kart8.txt \
         share/applications/brimble.desktop share/icons/hicolor/256x256/apps/brimble.png \
         share/icons/hicolor/48x48/apps/brimble.png share/doc/brimble/brimble-server.service; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done
for f in share/brimble/contact-sheet.png share/brimble/tracks/layouts; do
  [ -e "$prefix/$f" ] && fail "$f is the developers' and must not be installed"
done
grep -qx 'Exec=brimble' "$prefix/share/applications/brimble.desktop" || fail "the desktop entry does not start brimble"
grep -qx 'Icon=brimble' "$prefix/share/applications/brimble.desktop" || fail "the desktop entry names another icon"

cd "$work" || fail "cannot enter $work"
game=$prefix/bin/brimble

# The menu, reached and photographed by a script: nothing may be missing on the way.
printf 'wait 400\nscreenshot %s/menu.png\n' "$work" >menu.txt
"$game" --headless --script menu.txt --data-dir data --seed 7 2>menu.err ||
  fail "the installed game failed: $(cat menu.err)"
[ -s menu.png ] || fail "the installed game left no screenshot"
[ -s menu.err ] && fail "the installed game complained: $(head -c 2000 menu.err)"

# A race driven to its result reads the installed track data and the computer karts' drives.
printf 'drive\nwait 1000\n' >drive.txt
"$game" --headless --race 1,3 --script drive.txt --data-dir race --seed 7 2>race.err ||
  fail "the installed game's race failed: $(cat race.err)"
[ -s race.err ] && fail "the installed race complained: $(head -c 2000 race.err)"
grep -Eq '"Stats[1-4]": *1(\.0)?,' race/scores.json || fail "the driven race did not reach its result"

# The files read are the prefix's own, not the source or build tree's: with an installed file
# taken away the game names the installed one it misses.
mv "$share/tracks/track2.json" "$work/track2.json"
"$game" --headless --race 2,3 --seconds 1 --data-dir race2 --seed 7 2>track.err
grep -qF "$share/tracks/track2.json" track.err ||
  fail "the installed game did not read its own track data: $(head -c 2000 track.err)"
mv "$work/track2.json" "$share/tracks/track2.json"
mv "$share/images" "$work/images"
"$game" --headless --seconds 1 --data-dir data 2>images.err
grep -qF "no pictures in $share" images.err ||
  fail "the installed game did not look for its own pictures: $(head -c 2000 images.err)"
mv "$work/images" "$share/images"

# The server: its help, and a start that loads the installed tracks its uploads are checked against.
"$prefix/bin/brimble-server" --help >help.txt 2>&1 || fail "brimble-server --help failed: $(cat help.txt)"
grep -qF -- "--tracks TEXT=$share/tracks" help.txt ||
  fail "the installed server does not default to the installed tracks: $(cat help.txt)"
"$prefix/bin/brimble-server" --listen 127.0.0.1:0 --db "sqlite:$work/server.sqlite" >server.log 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q listening server.log && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
grep -q listening server.log || fail "the installed server did not start: $(cat server.log)"
kill "$server" && wait "$server"
status=$?
server=
[ "$status" -eq 0 ] || fail "the installed server did not stop cleanly ($status): $(cat server.log)"
echo "install test: installed into $prefix and ran from $work"
