#!/usr/bin/env bash
# Checks the layering of the sources:
#  - only platform/ includes operating-system headers;
#  - no folder includes a header of a folder above it or beside it, in the
#    order platform < storage < database < maintenance, bbslists <
#    manager, doors < programs, tools.
# Prints one line per violation and exits 1 when there is any.
#   scripts/check_layering.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

level() {
  case $1 in
    platform) echo 0 ;;
    storage) echo 1 ;;
    database) echo 2 ;;
    maintenance | bbslists) echo 3 ;;
    manager | doors) echo 4 ;;
    programs | tools) echo 5 ;;
    *) echo -1 ;;
  esac
}

os_headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|termios|poll|signal|pwd|grp|dlfcn|pthread|spawn|strings|sched|syslog|utime|glob|fnmatch|sys/[^>]+|netinet/[^>]+|arpa/[^>]+)\.h>'
violations=0
for folder in storage database maintenance bbslists manager doors programs tools platform; do
  [ -d "$folder" ] || continue
  mine=$(level "$folder")
  while IFS= read -r file; do
    if [ "$folder" != platform ]; then
      while IFS= read -r hit; do
        echo "$file: operating-system header outside platform/: ${hit#*:}"
        violations=$((violations + 1))
      done < <(grep -nE "$os_headers" "$file" || true)
    fi
    while IFS= read -r hit; do
      included=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$hit")
      theirs=$(level "$included")
      [ "$theirs" -lt 0 ] && continue  # not one of the layered folders (tests/ and the like)
      if [ "$included" != "$folder" ] && [ "$theirs" -ge "$mine" ]; then
        echo "$file: includes $included/, which is not below $folder/: ${hit#*:}"
        violations=$((violations + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" || true)
  done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done
if [ "$violations" -gt 0 ]; then
  echo "layering: $violations violation(s)"
  exit 1
fi
echo "layering: sound"
