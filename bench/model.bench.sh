#!/usr/bin/env bash
# Budget model figures: bundles the TypeScript bench with esbuild and runs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$root/node_modules/.bin/esbuild" "$root/bench/model.bench.ts" --bundle --platform=node --format=esm \
  --log-level=warning --outfile="$out/model.bench.mjs"
node "$out/model.bench.mjs"
