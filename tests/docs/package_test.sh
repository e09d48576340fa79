#!/usr/bin/env bash
# The installed layout and the Debian package, from a built tree:
# `cmake --install` puts the programs in bin/, the manual pages in
# share/man/, the README and the nightly-event examples in share/doc/kavo/;
# CPack makes kavo_<version>_<arch>.deb (into a scratch directory, not the
# tree's own build/) depending on the outside programs; unpacked with
# dpkg-deb -x, every program's --help runs from there and man reads its
# page there.
#   package_test.sh BUILD_DIR VERSION PROGRAM...
set -euo pipefail
build=$(realpath "$1") version=$2
shift 2
export LC_ALL=C.UTF-8
unset KAVO
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The installed tree, as a sysop's `cmake --install` leaves it.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_tree() {  # root what
  local root=$1 what=$2 program
  for program in "${programs[@]}"; do
    [ -x "$root/bin/$program" ] || fail "$what: no bin/$program"
    [ -f "$root/share/man/man1/$program.1" ] || fail "$what: no share/man/man1/$program.1"
  done
  for page in KAVO.Cfg.5 kavo-lists.5 TACCESS.ERR.5 KAVO.RUN.5; do
    [ -f "$root/share/man/man5/$page" ] || fail "$what: no share/man/man5/$page"
  done
  [ -x "$root/share/doc/kavo/examples/kavo-nightly" ] || fail "$what: no executable examples/kavo-nightly"
  for example in kavo-nightly.service kavo-nightly.timer kavo-nightly.cron; do
    [ -f "$root/share/doc/kavo/examples/$example" ] || fail "$what: no examples/$example"
  done
  [ -f "$root/share/doc/kavo/README.md" ] || fail "$what: no share/doc/kavo/README.md"
}
programs=("$@")
check_tree "$scratch/prefix" "cmake --install"

# The package, made by CPack from the same tree.
arch=$(dpkg --print-architecture)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$scratch/package/kavo_${version}_${arch}.deb
[ -f "$deb" ] || { fail "no $(basename "$deb"): $(ls "$scratch/package")"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = kavo ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in zip unzip arj p7zip-full mtools dosfstools libarchive13 libncursesw6; do
  grep -qE "(^|, )$needed([ ,]|$|t64)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root/usr" "the package"
mkdir "$scratch/empty"
for program in "${programs[@]}"; do
  set +e
  out=$(cd "$scratch/empty" && "$scratch/root/usr/bin/$program" --help 2>&1)
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || fail "packaged $program --help: exit code $rc: $out"
  [ "${out%% *}" = "$program" ] || [ "${out%%$'\n'*}" = "$program" ] || fail "packaged $program --help: '$out'"
  page=$(MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/$program.1" 2>&1 | head -n 1)
  [[ $page == "$program(1)"* ]] || fail "packaged page of $program: '$page'"
done
[ -z "$(ls -A "$scratch/empty")" ] || fail "--help left files: $(ls -A "$scratch/empty")"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "$(basename "$deb"): ${#programs[@]} programs, their pages and the examples"
