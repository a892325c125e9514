#!/usr/bin/env bash
# Prints the CSV exchange figures: reading a 50,000-row file and importing 100,000 contacts locally
# (Chromium against the devstack).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/csv/run.mts
