#!/usr/bin/env bash
# Browser tests of the built page (dist/) in Debian's headless Chromium, then
# the frame's window test of the desktop program when its automation build
# exists. Builds nothing itself: `make test` (or `make build`) builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f dist/index.html ]; then
  echo "run-e2e: dist/index.html is missing; run 'make build-web' first" >&2
  exit 1
fi
(cd web && TZ=America/New_York npx vitest run --config vitest.e2e.config.ts "$@")
if [ $# -eq 0 ]; then
  if [ -x build/native/quillmoor-automation ] && command -v xvfb-run >/dev/null; then
    bash web/e2e/frame-window.sh
  else
    echo "run-e2e: build/native/quillmoor-automation not built; frame window test skipped"
  fi
fi
