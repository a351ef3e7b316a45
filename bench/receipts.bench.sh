#!/usr/bin/env bash
# Receipt reading and posting against a budget of 50,000 transactions.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
run_ts "$bench_node" "$root/bench/receipts.bench.ts"
