#!/usr/bin/env bash
# The linked CSV in the desktop window under an outside editor that rewrites
# it 500 times while the window keeps adding transactions. The last line gives
# the counts; lost edits, unreadable file states and stale locks must be 0.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
program="$root/build/native/quillmoor-automation"
if [ ! -x "$program" ] || ! command -v xvfb-run >/dev/null; then
  echo "ledger sync: automation build or xvfb-run missing, skipped"
  exit 0
fi
export LEDGER_SYNC_PROGRAM="$program"
export LEDGER_SYNC_PAGE="$root/bench/ledger-sync.bench.page.js"
run_ts "$bench_node" "$root/bench/ledger-sync.bench.ts"
