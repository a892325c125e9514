#!/usr/bin/env bash
# Prints the leads, companies and contacts tabs' figures (Chromium against the devstack, large seed).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/leads/run.mts
