#!/usr/bin/env bash
# Deals board and pipelines tab end to end in headless Chromium against the devstack (the test file
# builds the web application and starts the devstack itself, and stops it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-timeout=900000 tests/deals.test.ts
if [[ -f $root/host/main.cpp && -f $root/e2e/lib/agent.ts ]]; then
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/deals-host-window.test.ts
  # The deals, tasks and projects boards under openbox with the CPU loaded by the test's own burners.
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/boards-host-window.test.ts
else
  echo "no desktop host or test agent in this tree: host-window test of the deals board skipped"
fi
