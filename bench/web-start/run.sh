#!/usr/bin/env bash
# Prints the web application's start-up figures and bundle size (Chromium against the devstack).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/web-start/run.mts
