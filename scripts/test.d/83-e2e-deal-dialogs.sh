#!/usr/bin/env bash
# Deal dialog, custom fields, the deal's detail panel and team activity end to end in headless
# Chromium against the devstack (the test file builds the web application and starts the devstack).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-timeout=600000 tests/deal-dialogs.test.ts
