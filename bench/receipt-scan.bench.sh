#!/usr/bin/env bash
# Time of one full receipt scan in headless Chromium and in the desktop
# window; needs the built page and the automation build (make build).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
"$node22" --experimental-strip-types --no-warnings "$root/bench/receipt-scan.bench.mjs"
