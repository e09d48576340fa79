#!/usr/bin/env bash
# The layering check on a small tree of its own: sound as made, and each
# planted include (one row per case) is reported with its file, and makes
# the check fail.
#   tests/scripts/check_layering_test.sh CHECK_SCRIPT
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {  # put FILE LINE...
  mkdir -p "$tree/$(dirname "$1")"
  local file=$1
  shift
  printf '%s\n' "$@" >"$tree/$file"
}

make_sound_tree() {
  rm -rf "${tree:?}"/*
  put platform/base/status.h '#pragma once' '#include <string>'
  put platform/fs/path.cpp '#include "platform/base/status.h"' '#include <unistd.h>'
  put platform/term/cells.h '#include "platform/base/status.h"'
  put platform/ui/view.h '#include "platform/term/cells.h"'
  put platform/shell/shell.cpp '#include "platform/fs/path.h"' '#include "platform/base/status.h"'
  put platform/floppy/drive.cpp '#include "platform/shell/shell.h"' '#include "platform/fs/path.h"'
  put platform/line/line.cpp '#include "platform/sys/environment.h"'
  put storage/data_file.cpp '#include "platform/fs/file.h"' '#include "tests/support/temp_dir.h"'
  put database/records.h '#include "storage/data_file.h"'
  put manager/menus.cpp '#include "manager/commands.h"' '#include "bbslists/session.h"'
  put programs/kavo.cpp '#include "manager/manager_app.h"'
}

failures=0
make_sound_tree
if ! out=$(bash "$check" "$tree"); then
  echo "FAIL: the sound tree is reported: $out"
  failures=$((failures + 1))
fi

# file | planted line | what the report must say
while IFS='|' read -r file line expected; do
  make_sound_tree
  printf '%s\n' "$line" >>"$tree/$file"
  if out=$(bash "$check" "$tree"); then
    echo "FAIL: $file with $line passes: $out"
    failures=$((failures + 1))
  elif ! grep -qF "$file: $expected" <<<"$out"; then
    echo "FAIL: $file with $line: expected \"$expected\", got: $out"
    failures=$((failures + 1))
  fi
done <<'CASES'
database/records.h|#include "manager/commands.h"|includes manager/, which is not below database/
manager/menus.cpp|#include "doors/door_io.h"|includes doors/, which is not below manager/
storage/data_file.cpp|  #  include <sys/stat.h>|operating-system header outside platform/
platform/fs/path.cpp|#include "storage/data_file.h"|includes storage/, which is not below platform/
platform/ui/view.h|#include "platform/fs/path.h"|includes platform/fs/, which platform/ui/ may not reach
platform/term/cells.h|#include "platform/ui/view.h"  // for: a colon|includes platform/ui/, which platform/term/ may not reach
platform/fs/path.cpp|#include "platform/shell/shell.h"|includes platform/shell/, which platform/fs/ may not reach
platform/base/status.h|#include "platform/sys/environment.h"|includes platform/sys/, which platform/base/ may not reach
platform/line/line.cpp|#include "platform/term/cells.h"|includes platform/term/, which platform/line/ may not reach
platform/shell/shell.cpp|#include "platform/floppy/drive.h"|includes platform/floppy/, which platform/shell/ may not reach
platform/floppy/drive.cpp|#include "platform/ui/view.h"|includes platform/ui/, which platform/floppy/ may not reach
platform/fs/path.cpp|#include "platform/disk/disk.h"|includes platform/disk/, which is not a room this check knows
CASES

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "layering check: every planted include caught"
