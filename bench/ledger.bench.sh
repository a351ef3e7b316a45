#!/usr/bin/env bash
# Full-ledger CSV figures: the TypeScript writer and reader on a
# 50,000-transaction budget, and the native write of a 15 MB file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$root/node_modules/.bin/esbuild" "$root/bench/ledger.bench.ts" --bundle --platform=node --format=esm \
  --log-level=warning --outfile="$out/ledger.bench.mjs"
node "$out/ledger.bench.mjs"

lib="$root/build/native/libquillmoor_lib.a"
if [ ! -f "$lib" ]; then
  cmake -S "$root/native" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$root/build/native" -j "$(nproc)" --target quillmoor_lib > /dev/null
fi
g++ -std=c++20 -O2 -I "$root/native/src" "$root/bench/ledger.bench.cpp" "$lib" -lcrypto -lpthread \
  -o "$out/ledger_write_bench"
"$out/ledger_write_bench"
