#!/usr/bin/env bash
# The README runner itself: a marked block that fails fails the run, an
# unmarked one is never run, a README that marks nothing fails, and a block
# starts in the directory its mark names with the board and programs there.
#   readme_blocks_test.sh RUNNER PROGRAMS_DIR SOURCE_DIR
set -euo pipefail
runner=$1 programs=$2 source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
fence='```'

expect() {  # name want(pass|fail) readme-text
  printf '%s\n' "$3" >"$scratch/$1.md"
  if bash "$runner" "$scratch/$1.md" "$programs" "$source" >"$scratch/$1.log" 2>&1; then
    [ "$2" = pass ] || fail "$1 passed: $(cat "$scratch/$1.log")"
  else
    [ "$2" = fail ] || fail "$1 failed: $(cat "$scratch/$1.log")"
  fi
}

expect unmarked-failure-not-run pass "Text.
$fence sh
false
$fence
<!-- run -->
$fence sh
true
$fence"
expect marked-failure fail "<!-- run -->
$fence sh
true
$fence

<!-- run -->
$fence
exit 1
$fence"
expect a-mark-before-text-marks-nothing pass "<!-- run -->
Text between the mark and the block.
$fence sh
false
$fence
<!-- run -->
$fence sh
true
$fence"
expect nothing-marked fail "$fence sh
true
$fence"
# grep reads KAVOBAT's lines to the end: with -q it would leave at the first
# match, and the next line, which KAVOBAT lets out at once, would meet a
# closed pipe.
expect board-and-programs pass "<!-- run: build/demo-board/KAVO -->
$fence sh
test -f KAVO.Cfg
KAVOBAT -R | grep 'Hold on, work in process' >/dev/null
touch left-by-block-1
$fence
<!-- run -->
$fence sh
test -f build/demo-board/KAVO/left-by-block-1
test \"\$KAVO_DRIVE_D\" = \"\$PWD/build/demo-board\"
$fence"
expect a-mark-inside-an-unmarked-block pass "$fence
<!-- run -->
$fence sh
false
$fence
<!-- run -->
$fence sh
true
$fence"

[ "$failures" -eq 0 ] || exit 1
echo "the runner runs marked blocks only"
