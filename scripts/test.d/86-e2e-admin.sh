#!/usr/bin/env bash
# Catalog, invoices, automations, team and settings end to end in headless Chromium against the devstack
# (each test file builds the web application and starts its own devstack, and stops it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-timeout=900000 tests/catalog-invoices.test.ts
npx tsx --test --test-timeout=900000 tests/admin.test.ts
if [[ -f $root/host/main.cpp && -f $root/e2e/lib/agent.ts ]]; then
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/admin-host-window.test.ts
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/invoices-host-window.test.ts
else
  echo "no desktop host or test agent in this tree: host-window tests of the settings and the invoice editor skipped"
fi
