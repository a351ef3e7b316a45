#!/usr/bin/env bash
# Budget model figures: bundles the TypeScript bench with esbuild and runs it.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
run_ts node "$root/bench/model.bench.ts"
