#!/usr/bin/env bash
# --help and --version of every program: in an empty directory, with no
# KAVO in the environment, --help writes the synopsis of the program's
# manual page (as man shows it) and then one line per option of the page's
# OPTIONS, in the page's order, and --version the version; each ends with
# exit code 0, writes nothing on standard error and leaves the directory
# empty. Other parameters keep each program's own behaviour: its usage error
# or its refusal without KAVO.Cfg, each with its exit code.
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
# The tags of the .TP entries of the page's OPTIONS, one a line, as man
# shows them: ".BR \-I " \fIkey\fR|*"" is "-I key|*". The macros that
# alternate fonts (.BR, .BI ...) join their arguments, .B and .I join them
# with blanks.
options_of_page() {
  awk '
    /^\.SH / { on = ($2 == "OPTIONS"); next }
    on && /^\.TP/ { tag = 1; next }
    on && tag {
      tag = 0
      macro = $1; rest = substr($0, length(macro) + 2); out = ""
      while (length(rest) > 0) {
        if (substr(rest, 1, 1) == "\"") {
          rest = substr(rest, 2); n = index(rest, "\""); if (n == 0) n = length(rest) + 1
          arg = substr(rest, 1, n - 1); rest = substr(rest, n + 1)
        } else {
          n = index(rest, " "); if (n == 0) n = length(rest) + 1
          arg = substr(rest, 1, n - 1); rest = substr(rest, n)
        }
        sub(/^ +/, "", rest)
        out = out ((length(macro) == 2 && out != "") ? " " : "") arg
      }
      gsub(/\\f[BIRP]/, "", out); gsub(/\\-/, "-", out); gsub(/\\e/, "\\", out)
      print out
    }' "$1"
}
# The option lines of --help: indented, the option before two blanks.
options_of_help() { grep '^ ' | sed 's/^ *//; s/   *.*$//'; }

# Runs PROGRAM ARGS... in an empty directory; sets rc, out, err, rundir and left.
run_in_empty() {
  rundir=$(mktemp -d "$scratch/run.XXXX")
  set +e
  out=$(cd "$rundir" && "$bin/$1" "${@:2}" 2>"$scratch/err" </dev/null)
  rc=$?
  set -e
  err=$(cat "$scratch/err")
  left=$(ls -A "$rundir")
}

# The nightly event's script answers --help as the programs do.
nightly_help=$("$doc/examples/kavo-nightly" --help)
got=$(printf '%s\n' "$nightly_help" | grep -v '^ ' | squeeze)
want=$(synopsis_of_page "$doc/man1/kavo-nightly.1")
[ "$got" = "$want" ] || fail "kavo-nightly --help: '$got', its manual page: '$want'"
got=$(printf '%s\n' "$nightly_help" | options_of_help)
want=$(options_of_page "$doc/man1/kavo-nightly.1")
[ "$got" = "$want" ] || fail "kavo-nightly --help options: '$got', its manual page's: '$want'"

for program in "$@"; do
  run_in_empty "$program" --help
  [ "$rc" -eq 0 ] || fail "$program --help: exit code $rc"
  [ -z "$err" ] || fail "$program --help wrote on standard error: $err"
  [ -z "$left" ] || fail "$program --help left files: $left"
  want=$(synopsis_of_page "$doc/man1/$program.1")
  got=$(printf '%s\n' "$out" | grep -v '^ ' | squeeze)
  [ -n "$want" ] && [ "$got" = "$want" ] || fail "$program --help: '$got', its manual page: '$want'"
  want=$(options_of_page "$doc/man1/$program.1")
  got=$(printf '%s\n' "$out" | options_of_help)
  [ -n "$want" ] && [ "$got" = "$want" ] || fail "$program --help options: '$got', its manual page's: '$want'"
  while IFS= read -r line; do
    [ "${#line}" -le 80 ] || fail "$program --help: an option's line over 80 columns: '$line'"
  done < <(printf '%s\n' "$out" | grep '^ ')

  run_in_empty "$program" --version
  [ "$rc" -eq 0 ] || fail "$program --version: exit code $rc"
  [ -z "$left" ] || fail "$program --version left files: $left"
  [ "$out" = "$program (KAVO) $version" ] || fail "$program --version: '$out'"
done

# Only a first parameter that is exactly --help or --version is answered;
# anything else is the program's own: a usage error (its first line on
# standard error, exit code 2), or the refusal without KAVO.Cfg (exit code
# 78; 0 for the doors, whose caller's session it ends). The lines of
# standard output are joined by "/"; "$dir" is the directory run in.
while IFS='|' read -r program args code expected; do
  read -r -a argv <<<"$args"
  run_in_empty "$program" "${argv[@]}"
  if [ "$code" -eq 2 ]; then got=${err%%$'\n'*}; else got=$(printf '%s' "$out" | tr '\n' '/'); fi
  expected=${expected//\$dir/$(realpath "$rundir")}
  [ "$rc" -eq "$code" ] && [ "$got" = "$expected" ] || fail "$program $args: exit code $rc, '$got', not $code '$expected'"
  [ -z "$left" ] || fail "$program $args left files: $left"
done <<'CASES'
KAVOBAT|-R --help|2|KAVOBAT: unknown option --help
KAVOBAT|--helpme|2|KAVOBAT: unknown option --helpme
KAVOBAT|-help|2|KAVOBAT: unknown option -help
KAVOBAT|-R|78|KAVO.CFG not found: /KAVO.Cfg
DOORSRCH|S --version|0|KAVO.CFG not found: /KAVO.Cfg
DORISRCH|--Help|0|KAVO.CFG not found: /KAVO.Cfg
KeyBuild|--versions|2|KeyBuild: unknown option --versions
KeyBuild||78|KAVO.CFG not found: $dir/KAVO.Cfg
DbAudit|-- --help|2|DbAudit: unknown option --
UPLDNAME|-- --help|2|UPLDNAME: unknown option --
DLCOUNTR|now|2|DLCOUNTR: takes no parameters: now
UPLDNAME||78|KAVO Dir=/KAVO.CFG not found: /KAVO.Cfg
CASES

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "$# programs answer --help and --version"
