#!/usr/bin/env bash
# The manual pages: one in section 1 for each program, each page formats
# through man with groff's warnings on and gives none, and is named in its
# own title as its file is. A planted page with a faulty request shows that
# a warning is caught.
#   man_pages_test.sh DOC_DIR PROGRAM...
set -euo pipefail
doc=$(realpath "$1")
shift
export LC_ALL=C.UTF-8 MANWIDTH=80
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The warnings of formatting one page, empty when there are none.
warnings() { man --warnings -l "$1" 2>&1 >/dev/null; }

for program in "$@"; do
  [ -f "$doc/man1/$program.1" ] || fail "no manual page doc/man1/$program.1"
done
pages=("$doc"/man1/*.1 "$doc"/man5/*.5)
for page in "${pages[@]}"; do
  out=$(warnings "$page")
  [ -z "$out" ] || fail "$page: $out"
  name=$(basename "$page")
  section=${name##*.}
  title=$(awk '$1 == ".TH" { print $2 " " $3; exit }' "$page")
  [ "$title" = "${name%.*} $section" ] || fail "$page: its title is '$title'"
done
for page in KAVO.Cfg.5 kavo-lists.5 TACCESS.ERR.5 KAVO.RUN.5; do
  [ -f "$doc/man5/$page" ] || fail "no manual page doc/man5/$page"
done

planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
printf '.TH PLANTED 1\n.SH NAME\nplanted \\- a page\n.SH DESCRIPTION\n.BOGUS text\n' >"$planted/PLANTED.1"
[ -n "$(warnings "$planted/PLANTED.1")" ] || fail "an unknown request gave no warning"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "${#pages[@]} pages without a warning"
