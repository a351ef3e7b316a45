#!/usr/bin/env bash
# Transactions page with 50,000 transactions in headless Chromium against the
# built page: a search keystroke, a sort change and deleting 10,000 entries.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$root"
if [ ! -f dist/index.html ]; then
  echo "transactions bench: dist/index.html is missing; run 'make build-web' first" >&2
  exit 1
fi
"$bench_node" bench/transactions.bench.mjs
