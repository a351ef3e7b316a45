#!/usr/bin/env bash
# Installs everything the build and the tests need: Debian packages, then the
# npm workspaces from the lock file. Safe to run again; it does nothing when
# the lock file has not changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-debian.sh
stamp=node_modules/.quillmoor-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi
