#!/usr/bin/env bash
# Counts how often a window killed 1-2 s after signing in asks for the sign-in again.
#   run.sh [--rounds N]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/sign-in-kill/run.mts "$@"
