#!/usr/bin/env bash
# Checks the layering of the sources:
#  - only platform/ includes operating-system headers;
#  - no folder includes a header of a folder above it or beside it, in the
#    order platform < storage < database < maintenance, bbslists <
#    manager, doors, fileecho < programs, tools;
#  - inside platform/, each room includes only the rooms below it:
#    base, sys and clock none; fs, console and term base; line base and
#    sys; shell fs (and what fs may); ui term (and what term may); floppy
#    and archive shell (and what shell may). So ui never reaches fs, term never ui, fs
#    never shell.
# Prints one line per violation and exits 1 when there is any.
#   scripts/check_layering.sh [SOURCE_ROOT]
# One grep lists every include line and one awk judges them all: a process
# per line would set the pace of the whole test suite.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

folders=()
for folder in storage database maintenance bbslists fileecho manager doors programs tools platform; do
  [ -d "$folder" ] && folders+=("$folder")
done

{ grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${folders[@]}" || true; } |
  LC_ALL=C sort -t: -k1,1 -k2,2n |
  awk '
    BEGIN {
      level["platform"] = 0; level["storage"] = 1; level["database"] = 2
      level["maintenance"] = 3; level["bbslists"] = 3
      level["manager"] = 4; level["doors"] = 4; level["fileecho"] = 4
      level["programs"] = 5; level["tools"] = 5
      # The rooms of platform/ and the rooms each may include.
      may["base"] = ""; may["sys"] = ""; may["clock"] = ""
      may["fs"] = "base"; may["console"] = "base"; may["term"] = "base"
      may["line"] = "base sys"
      may["shell"] = "fs base"
      may["ui"] = "term base"
      may["floppy"] = "shell fs base"
      may["archive"] = "shell fs base"
      os = "^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|termios|poll|signal|pwd|grp|dlfcn|pthread|spawn|strings|sched|syslog|utime|glob|fnmatch|sys/[^>]+|netinet/[^>]+|arpa/[^>]+)\\.h>"
      violations = 0
    }
    function allowed(from, to,    n, list, i) {
      n = split(may[from], list, " ")
      for (i = 1; i <= n; i++) if (list[i] == to) return 1
      return 0
    }
    function report(text) { print text; violations++ }
    {
      # file:line:text, where the text may hold colons itself
      file = $0; sub(/:.*/, "", file)
      text = $0; sub(/^[^:]*:[^:]*:/, "", text)
      split(file, part, "/")
      folder = part[1]
      if (folder != "platform" && text ~ os) {
        report(file ": operating-system header outside platform/: " text)
        next
      }
      if (!match(text, /"[^\/"]+\/[^"]*"/)) next
      path = substr(text, RSTART + 1, RLENGTH - 2)
      split(path, into, "/")
      included = into[1]
      if (!(included in level)) next  # not one of the layered folders (tests/ and the like)
      if (included != folder && level[included] >= level[folder]) {
        report(file ": includes " included "/, which is not below " folder "/: " text)
        next
      }
      if (folder != "platform" || included != "platform") next
      room = part[2]; theirs = into[2]
      if (!(room in may)) {
        report(file ": platform/" room "/ is not a room this check knows (add it to the table): " text)
      } else if (!(theirs in may)) {
        report(file ": includes platform/" theirs "/, which is not a room this check knows: " text)
      } else if (theirs != room && !allowed(room, theirs)) {
        report(file ": includes platform/" theirs "/, which platform/" room "/ may not reach: " text)
      }
    }
    END {
      if (violations > 0) {
        print "layering: " violations " violation(s)"
        exit 1
      }
      print "layering: sound"
    }'
