#!/usr/bin/env bash
# Window tests of the real program under a private Xvfb display (no display
# of the machine is needed). Every run has a time limit.
set -euo pipefail
cd "$(dirname "$0")/.."
exec timeout 300 node native/tests/window/run_window_tests.mjs
