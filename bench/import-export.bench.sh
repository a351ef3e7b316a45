#!/usr/bin/env bash
# Import and export figures at 50,000 transactions: the JSON backup, the
# transactions CSV and a household import. Prints timings; never fails on a time.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
run_ts "$bench_node" "$root/bench/import-export.bench.ts"
