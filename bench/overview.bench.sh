#!/usr/bin/env bash
# Overview with 50,000 transactions in headless Chromium against the built page:
# time to the first full render, and time to save one transaction.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$root"
require_dist overview
"$bench_node" bench/overview.bench.mjs
