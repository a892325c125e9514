#!/usr/bin/env bash
# Prints the record picker's figures with 50,000 companies on the device (Chromium against the
# devstack); under xvfb-run, or with a display, the desktop host's window is measured too.
# --profile adds where Chromium spends the time of a round.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/pickers/run.mts "$@"
fi
npx tsx ../bench/pickers/run.mts "$@"
