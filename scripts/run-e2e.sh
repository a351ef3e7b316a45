#!/usr/bin/env bash
# Browser tests of the built page in headless Chromium.
set -euo pipefail
echo "browser tests: none yet"
