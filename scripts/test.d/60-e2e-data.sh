#!/usr/bin/env bash
# Data layer end to end: the web application in headless Chromium against the devstack.
# The tests build the web application and start the devstack themselves, and stop it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-concurrency=1 --test-timeout=300000 tests/data-sync.test.ts
