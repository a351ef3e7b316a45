#!/usr/bin/env bash
# A change saved just before the window closes, and the next start: the
# automation build of the program under Xvfb (see close-after-save.bench.mjs).
# CLOSE_BENCH_RUNS, _SIZES, _METHODS and _DELAYS narrow the matrix.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$root"
program="${CLOSE_BENCH_PROGRAM:-$PWD/build/native/quillmoor-automation}"
if [ ! -x "$program" ] || ! command -v xvfb-run >/dev/null; then
  echo "close after save: skipped (needs the automation build and xvfb-run)"
  exit 0
fi
CLOSE_BENCH_PROGRAM="$program" xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$bench_node" bench/close-after-save.bench.mjs
