#!/usr/bin/env bash
# Runs the code blocks of a README that are marked to be run, on a scratch
# board, and fails when one fails.
#   readme_blocks.sh README PROGRAMS_DIR SOURCE_DIR
#
# The mark is an HTML comment (invisible where the README is shown) on the
# line before the block's opening fence:
#
#   <!-- run -->            the block starts in the scratch root
#   <!-- run: DIR -->       the block starts in DIR, relative to that root
#
# The scratch root is laid out as the source tree is after a build:
# build/demo-board is a fresh demo board (scripts/demo_board.sh: drive D:,
# its program directory build/demo-board/KAVO), build/programs holds the
# built programs, doc/ the documentation. The programs and doc/examples are
# on PATH, as an installed system has them; KAVO_DRIVE_D names the board.
# Every marked block runs with `bash -euo pipefail`, its own shell, with no
# input; the blocks run in the order of the README on the same board, so a
# block sees what the ones before it did.
set -euo pipefail
readme=$(realpath "$1") programs=$(realpath "$2") source=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The marked blocks, each as "DIR" on a line of its own followed by its
# body in a file blocks/N.
mkdir "$scratch/blocks"
awk -v out="$scratch/blocks" '
  function start_dir(line,    d) {
    d = line
    sub(/^[[:space:]]*<!--[[:space:]]*run[[:space:]]*:?[[:space:]]*/, "", d)
    sub(/[[:space:]]*-->[[:space:]]*$/, "", d)
    return d == "" ? "." : d
  }
  # Inside a block only a bare fence closes it; a fence with an info string
  # ("```sh") only opens one.
  /^[[:space:]]*```+[[:space:]]*$/ && (inblock || unmarked) {
    if (inblock) { inblock = 0; close(file) } else unmarked = 0
    next
  }
  inblock { print > file; next }
  unmarked { next }
  /^[[:space:]]*```/ {
    if (marked != "") {
      n++; file = out "/" n; inblock = 1
      print marked > (out "/" n ".dir"); close(out "/" n ".dir")
      printf "" > file
    } else unmarked = 1
    marked = ""
    next
  }
  /^[[:space:]]*<!--[[:space:]]*run([[:space:]]*:[^>]*)?[[:space:]]*-->[[:space:]]*$/ { marked = start_dir($0); next }
  { marked = "" }
' "$readme"
count=$(find "$scratch/blocks" -name '*.dir' | wc -l)
if [ "$count" -eq 0 ]; then
  echo "FAIL: $readme marks no block to run"
  exit 1
fi

root=$scratch/root
mkdir -p "$root/build" "$root/home"
ln -s "$programs" "$root/build/programs"
ln -s "$source/doc" "$root/doc"
NEWBOARD=$programs/../tools/kavo-newboard bash "$source/scripts/demo_board.sh" "$root/build/demo-board" >/dev/null

failures=0
for ((i = 1; i <= count; i++)); do
  dir=$(cat "$scratch/blocks/$i.dir")
  echo "== block $i (in $dir)"
  sed 's/^/   /' "$scratch/blocks/$i"
  if ! (cd "$root/$dir" &&
    env HOME="$root/home" PATH="$programs:$source/doc/examples:$PATH" KAVO_DRIVE_D="$root/build/demo-board" \
      bash -euo pipefail "$scratch/blocks/$i" </dev/null); then
    echo "FAIL: block $i of $readme"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "$count marked blocks ran"
