#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a set time.
#   scripts/fuzz.sh [-j N] [SECONDS] [TARGET...]   run (default: 60 s each, every target, one at a time)
#   scripts/fuzz.sh --seeds                        make the seed corpus in tests/fuzz/corpus again
# Each target starts from its seeds in tests/fuzz/corpus/<target> (kept in
# the tree) and adds what it finds to build-fuzz/corpus/<target>. Findings
# (crash-*, leak-*, timeout-*, oom-*) are left in build-fuzz/findings; each
# target's log is build-fuzz/run/<target>/fuzz-0.log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
all_targets=(index_file_fuzz config_fuzz list_lines_fuzz downloads_fuzz loaders_fuzz drop_files_fuzz
  list_header_fuzz floppy_fuzz record_files_fuzz)
parallel=1
if [ "${1:-}" = "-j" ]; then
  parallel=$2
  shift 2
fi
seeds_only=0
if [ "${1:-}" = "--seeds" ]; then
  seeds_only=1
  shift
fi
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

bash scripts/setup.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "ok installed"; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
# Only the fuzz targets and the seed maker are built, two compilers at a time.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_FUZZ=ON -DKAVO_TESTS=OFF \
  -DKAVO_BENCH=OFF >/dev/null
cmake --build build-fuzz -j 2 --target fuzz_seeds "${targets[@]}"

if [ $seeds_only -eq 1 ]; then
  # Written over the seeds of the same names; inputs kept from findings stay.
  ./build-fuzz/tests/fuzz/fuzz_seeds tests/fuzz/corpus tests/fixtures/samples/files_bbs/*FILES.BBS*
  exit 0
fi

# The boards of the targets live in memory where there is a tmpfs, so that
# the commits' syncs cost nothing; a sanitizer's report ends the run.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

max_len() {
  case $1 in
    index_file_fuzz) echo 16384 ;;
    record_files_fuzz) echo 32768 ;;
    *) echo 8192 ;;
  esac
}

run_one() {
  local target=$1 run=build-fuzz/run/$1
  rm -rf "$run"
  mkdir -p "$run" build-fuzz/corpus/"$target" build-fuzz/findings
  rm -f build-fuzz/findings/"$target"-*
  # Standard output is closed: the loaders and the counting print a line per file.
  (cd "$run" && "$root/build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -jobs=1 -max_len="$(max_len "$target")" \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$root/build-fuzz/findings/$target-" \
    "$root/build-fuzz/corpus/$target" "$root/tests/fuzz/corpus/$target" >/dev/null 2>&1) || true
  local log=$run/fuzz-0.log
  echo "== $target (${seconds}s)"
  grep -E '^#[0-9]+.*(DONE|INITED)|^stat::number_of_executed_units|ERROR|SUMMARY|fuzz check failed' "$log" | tail -5 || true
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$target" &
done
wait
status=0
if compgen -G "build-fuzz/findings/*" >/dev/null; then
  echo "findings:"
  ls build-fuzz/findings
  status=1
fi
exit $status
