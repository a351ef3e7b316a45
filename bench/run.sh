#!/usr/bin/env bash
# Runs every benchmark; each prints its own figures. Nothing here fails on a time.
set -euo pipefail
cd "$(dirname "$0")"
for b in ./*.bench.sh; do
  [ -e "$b" ] || continue
  echo "== $b"
  bash "$b"
done
