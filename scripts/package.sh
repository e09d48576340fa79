#!/usr/bin/env bash
# Builds the Debian package of the nine programs, the nightly event, their
# manual pages and the examples of its timer, and checks it with lintian:
# build/kavo_<version>_<arch>.deb (or in the build tree named). Install it with
#   sudo apt install ./build/kavo_<version>_<arch>.deb
# which also brings the outside programs it depends on.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
dir=${1:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
programs=$(sed -n 's/^set(KAVO_PROGRAMS \(.*\))$/\1/p' CMakeLists.txt)
# shellcheck disable=SC2086 # one target per word
cmake --build "$dir" -j "$jobs" --target $programs kavo_docs
(cd "$dir" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^project(kavo VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb=$dir/kavo_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "package: $deb was not made" >&2; exit 1; }
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Maintainer Depends
# Debian's checks at their default level: any error or warning is a fault of
# the package (the package test holds it to the same).
lintian --fail-on error,warning "$deb"
