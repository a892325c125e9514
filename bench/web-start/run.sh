#!/usr/bin/env bash
# Prints the web application's start-up figures and bundle size: Chromium against the devstack, then
# the desktop host's window under Xvfb when the host is in the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/web-start/run.mts
if [[ -f $root/host/main.cpp && -f $root/e2e/lib/agent.ts ]]; then
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/web-start/host.mts
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/web-start/host-restart-after-sign-in.mts
else
  echo "host window: not measured (no host or test agent in this tree)"
fi
