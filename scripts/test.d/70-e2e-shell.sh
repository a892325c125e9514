#!/usr/bin/env bash
# Main window end to end: sign-in, shell, palette, notifications and sync badge in headless Chromium
# against the devstack. Each test file builds the web application and starts the devstack itself,
# and stops it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-concurrency=2 --test-timeout=300000 tests/shell-frame.test.ts tests/shell-palette-bell.test.ts
