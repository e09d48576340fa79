#!/usr/bin/env bash
# Sets everything up, builds the normal and the sanitizer trees with warnings
# as errors, and runs every test in both. Ends with CTest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DKAVO_WERROR=ON
# The sanitizer tree is a Debug build: every REQUIRES assert is live there.
bash scripts/build.sh build-asan -DKAVO_WERROR=ON -DKAVO_SANITIZE=ON -DKAVO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

# Prints only the summary of a passing run, everything of a failing one.
run_ctest() {
  local dir=$1 log
  log=$(mktemp)
  if (cd "$dir" && ctest --output-on-failure -j "$jobs") >"$log" 2>&1; then
    grep -E 'tests passed' "$log"
    rm -f "$log"
  else
    cat "$log"
    rm -f "$log"
    return 1
  fi
}

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
run_ctest build-asan
echo "== normal build"
run_ctest build
