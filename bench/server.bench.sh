#!/usr/bin/env bash
# Assistant server figures: builds the server script, bundles the bench with
# esbuild and runs it on Node.js 22 against a 50,000-transaction ledger.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
(cd "$root/assistant-server" && "$node22" build.mjs)
# Bundled next to the server script, so that its packages resolve from there.
bundle_ts "$root/bench/server.bench.ts" "$root/assistant-server/dist/server.bench.mjs" --packages=external
QM_SERVER_SCRIPT="$root/assistant-server/dist/quillmoor-mcp.cjs" QM_BENCH_DIR="$bench_out" \
  "$node22" "$root/assistant-server/dist/server.bench.mjs"
