#!/usr/bin/env bash
# Data layer end to end against the devstack: the web application in headless Chromium, then inside
# the desktop host's window under Xvfb. The tests build what they need, start the devstack and stop it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
run_tests() { npx tsx --test --test-concurrency=1 --test-timeout=600000 "$@"; }

run_tests tests/data-sync.test.ts
run_tests tests/upload-refusals.test.ts
# Hand-overs on a shared computer while the first part of an import is held by the backend.
run_tests tests/upload-handover.test.ts
# Behind Debian's nginx: its own 413, 502 and 504 pages and a redirect to another host name.
npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/upload-nginx.test.ts
# Two imports of 10,000 and 20,000 rows, each uploaded, narrowed or resumed and downloaded again.
npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/upload-imports.test.ts
# Crashes during large writes and during the large seed's first download, each file in its own time.
run_tests tests/data-crash.test.ts
run_tests tests/data-first-sync-crash.test.ts
if [[ -f $root/host/main.cpp ]]; then
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/host-window.test.ts
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/upload-portal-host-window.test.ts
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/upload-nginx-host-window.test.ts
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/data-crash-host-window.test.ts
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/upload-close-host-window.test.ts
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=900000 tests/data-first-sync-crash-host-window.test.ts
else
  echo "no desktop host in this tree: host-window tests skipped"
fi
