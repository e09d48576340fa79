#!/usr/bin/env bash
# Builds and runs every benchmark. Pass --quick for the short variants.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
echo "== storage engine beside SQLite"
./build/bench/storage_bench "$@"
echo "== KeyBuild beside the sqlite3 shell"
./build/bench/keybuild_bench "$@"
echo "== FILES.BBS import beside SQLite; upload loading"
./build/bench/import_bench "$@"
echo "== KAVOBAT: the lists beside cp, counting beside SQLite"
./build/bench/kavobat_bench "$@"
echo "== KAVOBAT -T: 1,000 TICs tossed beside cp of their files and the import"
./build/bench/toss_bench "$@"
echo "== KAVOBAT -B: the database's backup beside cp and sync -f, and its progress line on a terminal"
./build/bench/database_backup_bench "$@"
echo "== DbAudit: removals beside a run with nothing to do"
./build/bench/dbaudit_bench "$@"
echo "== the batch jobs on 10,000 and 100,000 files in 200 areas beside their references (1,000,000: scale_bench 1000000 --runs 1)"
./build/bench/scale_bench 10000
[ "${1:-}" = "--quick" ] || ./build/bench/scale_bench 100000
echo "== the caller searches beside a SQLite LIKE scan"
./build/bench/search_bench "$@"
echo "== the text windows: a full redraw and a keystroke, headless"
./build/bench/ui_bench --benchmark_min_time=0.2
echo "== the manager's first screen"
./build/bench/manager_bench
echo "== the manager's selectors and locator on big boards"
./build/bench/selector_bench
echo "== the manager's file operations beside cp, sync and rm"
./build/bench/file_ops_bench
echo "== floppy backups beside the same mtools steps by a script; best fit; a restore beside mcopy"
./build/bench/backup_bench
echo "== the archive commands beside the archivers run by a script, the clean-up beside rm -rf"
./build/bench/archives_bench
echo "== database core micro-benchmarks"
./build/bench/database_bench --benchmark_min_time=0.2
