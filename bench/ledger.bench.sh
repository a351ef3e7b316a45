#!/usr/bin/env bash
# Full-ledger CSV figures: the TypeScript writer and reader on a
# 50,000-transaction budget, and the native write of a 15 MB file.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
run_ts node "$root/bench/ledger.bench.ts"

native_bench "$root/bench/ledger.bench.cpp" "$bench_out/ledger_write_bench"
"$bench_out/ledger_write_bench"
