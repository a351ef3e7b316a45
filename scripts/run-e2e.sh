#!/usr/bin/env bash
# Browser tests of the built page (dist/) in Debian's headless Chromium, then
# the frame's window test of the desktop program's automation build. Builds
# nothing itself: `make test` (or `make build`) builds first. A missing
# automation build or xvfb-run fails the run; QM_SKIP_WINDOW_TEST=1 skips the
# window test on purpose (for a page-only run without the native build).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f dist/index.html ]; then
  echo "run-e2e: dist/index.html is missing; run 'make build-web' first" >&2
  exit 1
fi
(cd web && TZ=America/New_York npx vitest run --config vitest.e2e.config.ts "$@")
if [ $# -eq 0 ]; then
  if [ "${QM_SKIP_WINDOW_TEST:-}" = 1 ]; then
    echo "run-e2e: QM_SKIP_WINDOW_TEST=1: frame window test skipped on request"
  elif [ ! -x build/native/quillmoor-automation ]; then
    echo "run-e2e: build/native/quillmoor-automation is missing; run 'make build-native' (or set QM_SKIP_WINDOW_TEST=1)" >&2
    exit 1
  elif ! command -v xvfb-run >/dev/null; then
    echo "run-e2e: xvfb-run is missing; install xvfb (or set QM_SKIP_WINDOW_TEST=1)" >&2
    exit 1
  else
    bash web/e2e/frame-window.sh
  fi
fi
