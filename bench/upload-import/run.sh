#!/usr/bin/env bash
# Prints how long a 100,000-row import takes to reach the devstack from headless Chromium, and the
# devstack's health latency while it applies the requests. Takes a few minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/upload-import/run.mts "$@"
