#!/usr/bin/env bash
# Full-ledger CSV figures: the TypeScript writer and reader on a
# 50,000-transaction budget, and the native write of a 15 MB file.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
run_ts node "$root/bench/ledger.bench.ts"

lib="$root/build/native/libquillmoor_lib.a"
if [ ! -f "$lib" ]; then
  cmake -S "$root/native" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$root/build/native" -j "$(nproc)" --target quillmoor_lib > /dev/null
fi
g++ -std=c++20 -O2 -I "$root/native/src" "$root/bench/ledger.bench.cpp" "$lib" -lcrypto -lpthread \
  -o "$bench_out/ledger_write_bench"
"$bench_out/ledger_write_bench"
