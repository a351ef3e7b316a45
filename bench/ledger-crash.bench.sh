#!/usr/bin/env bash
# Reliability of the linked CSV's writers when they are killed mid-write:
# the native writer (the ledger room with the program's signal handling)
# and the assistant server's writer. See ledger-crash.bench.mjs.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
native_bench "$root/bench/ledger-crash.writer.cpp" "$bench_out/ledger-crash-writer"
bundle_ts "$root/bench/ledger-crash.server.ts" "$bench_out/ledger-crash-server.mjs"
CRASH_NATIVE_WRITER="$bench_out/ledger-crash-writer" CRASH_SERVER_WRITER="$bench_out/ledger-crash-server.mjs" \
  "$bench_node" "$root/bench/ledger-crash.bench.mjs"
