#!/usr/bin/env bash
# Sets everything up, builds, makes the demo board and runs the main job on
# it: DbAudit enters the files it finds in the areas, KeyBuild rebuilds every
# index. Shows their output and DbAudit's log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
board=$(realpath -m "${1:-build/demo-board}")
bash scripts/demo_board.sh "$board"
export KAVO_DRIVE_D=$board
cd "$board/KAVO"
echo
echo "== DbAudit (in $PWD, with KAVO_DRIVE_D=$KAVO_DRIVE_D)"
"$OLDPWD/build/programs/DbAudit"
echo
echo "== DbAudit.Log"
tr -d '\r' <DbAudit.Log
echo
echo "== KeyBuild"
"$OLDPWD/build/programs/KeyBuild"
