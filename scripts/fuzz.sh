#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a set time.
#   scripts/fuzz.sh [seconds per target, default 60]
# Findings (crash-*, leak-*, timeout-*) are left in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/setup.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "ok installed"; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DKAVO_FUZZ=ON -DKAVO_TESTS=OFF -DKAVO_BENCH=OFF
mkdir -p build-fuzz/findings build-fuzz/corpus/index build-fuzz/corpus/config build-fuzz/corpus/list
# Seeds: a real board's configuration and indexes (the first byte of an
# index seed gives its key length), so that mutations start from valid files.
seeds=$(mktemp -d)
mkdir -p "$seeds/KAVO" "$seeds/BBS" "$seeds/UP" "$seeds/A" "$seeds/B"
./build-fuzz/tools/kavo-newboard "$seeds/KAVO" "$seeds/BBS" "$seeds/UP" \
  "A|$seeds/A|Area A|10|1" "B|$seeds/B|Area B|10|2" "X|XREF|Cross|10" >/dev/null
cp "$seeds/KAVO/KAVO.Cfg" build-fuzz/corpus/config/seed.cfg
{ printf '\x02'; cat "$seeds/KAVO/KAVOArea.IDX"; } >build-fuzz/corpus/index/area.seed
{ printf '\x0c'; cat "$seeds/KAVO/KAVOFLA.IDX"; } >build-fuzz/corpus/index/names.seed
rm -rf "$seeds"
# List lines from the real samples (byte 0 picks a name length).
i=0
while IFS= read -r line && [ $i -lt 40 ]; do
  { printf '\x05'; printf '%s' "$line"; printf 'A.ZIP'; } >build-fuzz/corpus/list/sample$i
  i=$((i + 1))
done < <(cat tests/fixtures/samples/files_bbs/*FILES.BBS* | awk 'NR % 37 == 1')
status=0
for target in index_file_fuzz config_fuzz list_lines_fuzz; do
  corpus=build-fuzz/corpus/${target%%_*}
  echo "== $target for ${seconds}s"
  if ! ./build-fuzz/tests/fuzz/$target -max_total_time="$seconds" -max_len=8192 \
      -artifact_prefix=build-fuzz/findings/ "$corpus" 2>build-fuzz/$target.log; then
    status=1
  fi
  grep -E '^#[0-9]+.*DONE|^Done|ERROR' build-fuzz/$target.log | tail -2 || true
done
exit $status
