#!/usr/bin/env bash
# The installed layout and the Debian package, from a built tree:
# `cmake --install` puts the programs and kavo-nightly in bin/, the manual
# pages compressed in share/man/, the README, the copyright, the changelog
# and the examples of the nightly event's timer in share/doc/kavo/; CPack
# makes kavo_<version>_<arch>.deb (into a scratch directory, not the tree's
# own build/) depending on the outside programs, and lintian finds no error
# and no warning in it at its default level; unpacked with dpkg-deb -x,
# every program's --help runs from there, man reads its page there, and
# systemd takes the example units.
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
  for program in "${programs[@]}" kavo-nightly; do
    [ -x "$root/bin/$program" ] || fail "$what: no bin/$program"
    [ -f "$root/share/man/man1/$program.1.gz" ] || fail "$what: no share/man/man1/$program.1.gz"
  done
  for page in KAVO.Cfg.5 kavo-lists.5 TACCESS.ERR.5 KAVO.RUN.5; do
    [ -f "$root/share/man/man5/$page.gz" ] || fail "$what: no share/man/man5/$page.gz"
  done
  for example in kavo-nightly.service kavo-nightly.timer kavo-nightly.cron; do
    [ -f "$root/share/doc/kavo/examples/$example" ] || fail "$what: no examples/$example"
  done
  for doc in README.md copyright changelog.gz; do
    [ -f "$root/share/doc/kavo/$doc" ] || fail "$what: no share/doc/kavo/$doc"
  done
  # The changelog's newest entry is this version's.
  local newest
  newest=$(gzip -dc "$root/share/doc/kavo/changelog.gz" | head -n 1)
  [[ $newest == "kavo ($version) "* ]] || fail "$what: the changelog begins '$newest', not version $version"
  [ "$(head -n 1 "$root/share/doc/kavo/copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "$what: the copyright is not in the machine-readable format"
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
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ ]] || fail "maintainer '$maintainer': no name and mail domain"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in zip unzip arj p7zip-full mtools dosfstools libarchive13 libncursesw6; do
  grep -qE "(^|, )$needed([ ,]|$|t64)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# Debian's own checks at their default level: not one error or warning.
set +e
lintian --fail-on error,warning "$deb" >"$scratch/lintian.out" 2>"$scratch/lintian.err"
rc=$?
set -e
if [ "$rc" -ne 0 ] || grep -qE '^[EW]: ' "$scratch/lintian.out"; then
  fail "lintian, exit code $rc: $(cat "$scratch/lintian.out" "$scratch/lintian.err")"
fi

dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root/usr" "the package"
# The example units as systemd reads them, run by the packaged script, their
# pages found in the package.
mkdir "$scratch/units"
sed "s|^ExecStart=/usr/bin/|ExecStart=$scratch/root/usr/bin/|" "$scratch/root/usr/share/doc/kavo/examples/kavo-nightly.service" \
  >"$scratch/units/kavo-nightly.service"
cp "$scratch/root/usr/share/doc/kavo/examples/kavo-nightly.timer" "$scratch/units/"
grep -qx 'RestartForceExitStatus=75' "$scratch/units/kavo-nightly.service" || fail "the service does not start again after 75"
units=$(MANPATH=$scratch/root/usr/share/man systemd-analyze verify "$scratch/units/kavo-nightly.service" \
  "$scratch/units/kavo-nightly.timer" 2>&1) || fail "systemd-analyze verify: $units"
[ -z "$units" ] || fail "systemd-analyze verify: $units"
mkdir "$scratch/empty"
for program in "${programs[@]}"; do
  set +e
  out=$(cd "$scratch/empty" && "$scratch/root/usr/bin/$program" --help 2>&1)
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || fail "packaged $program --help: exit code $rc: $out"
  [ "${out%% *}" = "$program" ] || [ "${out%%$'\n'*}" = "$program" ] || fail "packaged $program --help: '$out'"
done
for program in "${programs[@]}" kavo-nightly; do
  page=$(MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/$program.1.gz" 2>&1 | head -n 1)
  [[ $page == "$program(1)"* ]] || fail "packaged page of $program: '$page'"
done
out=$("$scratch/root/usr/bin/kavo-nightly" --help 2>&1) || fail "packaged kavo-nightly --help: $out"
[ "${out%% *}" = kavo-nightly ] || fail "packaged kavo-nightly --help: '$out'"
[ -z "$(ls -A "$scratch/empty")" ] || fail "--help left files: $(ls -A "$scratch/empty")"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "$(basename "$deb"): ${#programs[@]} programs, kavo-nightly, their pages and the examples; lintian clean"
