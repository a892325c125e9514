#!/usr/bin/env bash
# The frame around every screen end to end: header overlays over the page, focus rings, the tasks
# board and list fitting the window in headless Chromium; then the desktop window under Xvfb
# (web process crash recovery, the board and the list at the window's default and minimum sizes).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/frame.test.ts
if [[ -f $root/host/main.cpp && -f $root/e2e/lib/agent.ts ]]; then
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=1200000 tests/frame-host-window.test.ts
else
  echo "no desktop host or test agent in this tree: host-window tests of the frame skipped"
fi
