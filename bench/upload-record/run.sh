#!/usr/bin/env bash
# Prints how long the page takes, in headless Chromium and in the desktop host's window under Xvfb,
# from the arrival of a write answer for a 10,000-entry part to the durable record of what it
# settled. Takes several minutes.
#   run.sh [--rounds N] [--engine both|chromium|host]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/upload-record/run.mts "$@"
