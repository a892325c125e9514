#!/usr/bin/env bash
# Prints the invoices tab's figures (Chromium against the devstack, large seed with thousands of invoices).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/invoices/run.mts
