#!/usr/bin/env bash
# Prints how long the page takes, in headless Chromium, from the arrival of a write answer for a
# 10,000-entry part to the durable record of what it settled. Takes a few minutes.
#   run.sh [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/upload-record/run.mts "$@"
