#!/usr/bin/env bash
# Browser tests of the built page (dist/) in Debian's headless Chromium.
# Builds nothing itself: `make test` (or `make build-web`) builds the page first.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f dist/index.html ]; then
  echo "run-e2e: dist/index.html is missing; run 'make build-web' first" >&2
  exit 1
fi
cd web
TZ=America/New_York npx vitest run --config vitest.e2e.config.ts "$@"
