#!/usr/bin/env bash
# Prints the dashboard's and analytics' figures on the large seed (Chromium against the devstack).
# The dashboard's first figures after a signed-in restart in the desktop host are printed by
# bench/web-start/run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/overview/run.mts
