#!/usr/bin/env bash
# Window test of the frame: runs the desktop program's automation build under
# Xvfb with a throw-away home folder, injects frame.window.js, and fails on
# any "fail" line. Keeps the screenshot web/test-results/window-frame.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
program="build/native/quillmoor-automation"
if [ ! -x "$program" ]; then
  echo "frame window test: $program is not built" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p web/test-results "$work/home"
rm -f web/test-results/window-frame.png
setsid env HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_CACHE_HOME="$work/home/.cache" QM_AUTOMATION_SCRIPT="$PWD/web/e2e/frame.window.js" \
  xvfb-run -a "$program" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 120); do
  grep -q '^QMTEST done' "$work/out" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
kill -- "-$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
sed -n 's/^QMTEST /  /p' "$work/out"
if ! grep -q '^QMTEST done' "$work/out"; then
  echo "frame window test: the program did not finish; its error stream ends:" >&2
  tail -5 "$work/err" >&2
  exit 1
fi
if grep -q '^QMTEST fail' "$work/out"; then
  echo "frame window test: failed" >&2
  exit 1
fi
[ -s web/test-results/window-frame.png ] || { echo "frame window test: no screenshot" >&2; exit 1; }
echo "frame window test: passed (screenshot web/test-results/window-frame.png)"
