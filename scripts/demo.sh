#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job on a ready demo board.
# Until the first program exists this builds the suite and runs the parts
# that do not need a board: the platform layer's own checks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
echo "== platform layer"
./build/tests/platform/platform_fs_test --gtest_brief=1
