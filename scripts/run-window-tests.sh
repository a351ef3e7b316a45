#!/usr/bin/env bash
# Window tests of the real program under Xvfb.
set -euo pipefail
echo "window tests: none yet"
