#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or benchmarks with,
# skipping those already present (so a ready machine needs no network).
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  zip unzip
  arj lhasa unrar-free p7zip-full clamav
  libarchive-dev jlha-utils
  zlib1g-dev
  bzip2 xz-utils time
  mtools dosfstools
  bsdutils
  strace
  libncurses-dev
  tmux
  man-db groff-base
  dpkg-dev file lintian systemd
  chromium python3-html5lib
  binkd
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
