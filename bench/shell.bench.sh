#!/usr/bin/env bash
# Desktop shell figures (bench/shell.bench.mjs): start-up from spawn to the
# overview drawn, first start and later starts, with empty, 11,000- and
# 28,000-entry budgets, beside a bare GTK + WebKitGTK window built here;
# the first save; whole-tree PSS beside MiniBrowser's. Prints figures only.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$root"
BUILD_DIR=${QM_BUILD_DIR:-build/native}
if [ ! -x "$BUILD_DIR/quillmoor" ] || [ ! -x "$BUILD_DIR/quillmoor-automation" ]; then
  echo "shell bench: build the program first (make build-native)"
  exit 0
fi
cc -O2 -o "$bench_out/shell-bench-bare" bench/shell.bench.bare.c $(pkg-config --cflags --libs webkit2gtk-4.1)
mini=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser
[ -x "$mini" ] || mini=""
timeout 900 "$bench_node" bench/shell.bench.mjs "$PWD/$BUILD_DIR/quillmoor-automation" "$PWD/$BUILD_DIR/quillmoor" "$bench_out/shell-bench-bare" $mini
