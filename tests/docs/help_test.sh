#!/usr/bin/env bash
# --help and --version of every program: in an empty directory, with no
# KAVO in the environment, --help writes the synopsis of the program's
# manual page (as man shows it) and --version the version, each ends with
# exit code 0, writes nothing on standard error and leaves the directory
# empty. Other parameters keep each program's own behaviour.
#   help_test.sh BIN_DIR DOC_DIR VERSION PROGRAM...
set -euo pipefail
bin=$(realpath "$1") doc=$(realpath "$2") version=$3
shift 3
export LC_ALL=C.UTF-8
unset KAVO
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Blanks and line ends as one blank: man fills and indents the synopsis.
squeeze() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
synopsis_of_page() {
  MANWIDTH=1000 man -l "$1" | awk '/^SYNOPSIS/ { on = 1; next } /^[^ ]/ { on = 0 } on' | squeeze
}

# Runs PROGRAM ARGS... in an empty directory; sets rc, out and err.
run_in_empty() {
  local dir
  dir=$(mktemp -d "$scratch/run.XXXX")
  set +e
  out=$(cd "$dir" && "$bin/$1" "${@:2}" 2>"$scratch/err" </dev/null)
  rc=$?
  set -e
  err=$(cat "$scratch/err")
  left=$(ls -A "$dir")
}

for program in "$@"; do
  run_in_empty "$program" --help
  [ "$rc" -eq 0 ] || fail "$program --help: exit code $rc"
  [ -z "$err" ] || fail "$program --help wrote on standard error: $err"
  [ -z "$left" ] || fail "$program --help left files: $left"
  want=$(synopsis_of_page "$doc/man1/$program.1")
  got=$(printf '%s\n' "$out" | squeeze)
  [ -n "$want" ] && [ "$got" = "$want" ] || fail "$program --help: '$got', its manual page: '$want'"

  run_in_empty "$program" --version
  [ "$rc" -eq 0 ] || fail "$program --version: exit code $rc"
  [ -z "$left" ] || fail "$program --version left files: $left"
  [ "$out" = "$program (KAVO) $version" ] || fail "$program --version: '$out'"
done

# Only a first parameter that is exactly --help or --version is answered;
# anything else is the program's own, here its refusal without KAVO.Cfg.
while IFS='|' read -r program args expected; do
  read -r -a argv <<<"$args"
  run_in_empty "$program" "${argv[@]}"
  got=$(printf '%s' "$out" | tr '\n' '/')
  [ "$rc" -eq 0 ] && [ "$got" = "$expected" ] || fail "$program $args: exit code $rc, '$got', not '$expected'"
done <<'CASES'
KAVOBAT|-R --help|KAVO.CFG not found
KAVOBAT|--helpme|KAVO.CFG not found
KAVOBAT|-help|KAVO.CFG not found
DOORSRCH|S --version|KAVO.CFG not found
DORISRCH|--Help|KAVO.CFG not found
KeyBuild|--versions|
UPLDNAME|-- --help|KAVO Dir=/KAVO.CFG not found
CASES

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "$# programs answer --help and --version"
