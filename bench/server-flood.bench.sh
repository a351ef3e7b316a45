#!/usr/bin/env bash
# Peak memory of the assistant server under 100 concurrent calls on a ledger
# just under 15 MB. QM_SERVER_SCRIPT names another build of the script.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
(cd "$root/assistant-server" && "$node22" build.mjs)
bundle_ts "$root/bench/server-flood.bench.ts" "$root/assistant-server/dist/server-flood.bench.mjs" --packages=external
QM_SERVER_SCRIPT="${QM_SERVER_SCRIPT:-$root/assistant-server/dist/quillmoor-mcp.cjs}" QM_BENCH_DIR="$bench_out" \
  "$node22" "$root/assistant-server/dist/server-flood.bench.mjs"
