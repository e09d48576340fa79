#!/usr/bin/env bash
# Sets everything up, builds, makes the demo board and runs the main job on
# it: KAVOBAT imports the areas' FILES.BBS lists, DbAudit checks the
# database against the disks, KeyBuild rebuilds every index, and KAVOBAT
# loads uploads, counts downloads and writes the lists, then the same lists
# as web pages (and, where chromium is installed, screenshots of two of them
# beside the board: web-index.png, web-A.png). Shows their output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
board=$(realpath -m "${1:-build/demo-board}")
bash scripts/demo_board.sh "$board"
export KAVO_DRIVE_D=$board
cd "$board/KAVO"
bin=$OLDPWD/build/programs
echo
echo "== KAVOBAT -I * (in $PWD, with KAVO_DRIVE_D=$KAVO_DRIVE_D): the areas' FILES.BBS lists taken in"
"$bin/KAVOBAT" -I '*'
echo
echo "== DbAudit"
"$bin/DbAudit"
echo
echo "== DbAudit.Log"
tr -d '\r' <DbAudit.Log
echo
echo "== KeyBuild"
"$bin/KeyBuild"
echo
echo "== KAVOBAT -F -O -L 50 -D X -R"
"$bin/KAVOBAT" -F -O -L 50 -D X -R
show() {
  echo
  echo "== start of $1"
  head -n "${2:-12}" "$1" | tr -d '\r' | iconv -f CP437 -t UTF-8 2>/dev/null || head -n "${2:-12}" "$1" | tr -d '\r'
}
echo
echo "== KAVOBAT -W 50: the lists as web pages in Lists/Web"
"$bin/KAVOBAT" -W 50
ls Lists/Web
# What a browser shows of them, as a phone would (Debian's chromium, headless).
if command -v chromium >/dev/null; then
  profile=$(mktemp -d)
  sandbox=()
  [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
  for page in index A; do
    chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --user-data-dir="$profile" "${sandbox[@]}" \
      --window-size=412,915 --screenshot="$board/web-$page.png" "file://$PWD/Lists/Web/$page.html" \
      >/dev/null 2>&1 && echo "screenshot: $board/web-$page.png"
  done
  rm -rf "$profile"
fi
show "$board/FILES/GAMES/FILES.BBS"
show "$board/UPLOAD/Files.BBS" 6
show Lists/XD.DIR
show Lists/AllFiles.Lst 20
# On a terminal, the manager itself on the same board (Alt-X ends it).
if [ -t 0 ] && [ -t 1 ]; then
  echo
  echo "== KAVO, the manager, on the demo board (Alt-X ends it)"
  "$bin/KAVO"
fi
