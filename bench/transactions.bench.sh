#!/usr/bin/env bash
# Transactions page with 50,000 transactions in headless Chromium against the
# built page: a search keystroke, a sort change and deleting 10,000 entries.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$root"
require_dist transactions
"$bench_node" bench/transactions.bench.mjs
