#!/usr/bin/env bash
# Largest budget that the budget store's own commit keeps in local storage of
# headless Chromium, a WebKitGTK web view and the desktop program's window
# (its automation build, under Xvfb, with a throw-away home folder); all three
# run storage.bench.mjs's bundle of the store.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$root"

if pkg-config --exists webkit2gtk-4.1 && command -v xvfb-run >/dev/null; then
  cc -O2 -o "$bench_out/storage-bench-webkit" bench/storage.bench.webkit.c $(pkg-config --cflags --libs webkit2gtk-4.1)
  export STORAGE_BENCH_WEBKIT="$bench_out/storage-bench-webkit"
fi
program="build/native/quillmoor-automation"
if [ -x "$program" ] && command -v xvfb-run >/dev/null; then
  export STORAGE_BENCH_PROGRAM="$PWD/$program"
fi
"$bench_node" bench/storage.bench.mjs
