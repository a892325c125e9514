#!/usr/bin/env bash
# Prints where the way from a sign-in to the sync socket goes, in Chromium and in the desktop window.
#   run.sh [--rounds N] [--engine chromium|host]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/sign-in-path/run.mts "$@"
