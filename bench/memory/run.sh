#!/usr/bin/env bash
# Prints the memory (PSS) of every process of the desktop window and of headless Chromium, side by
# side, at the moments of a session (sign-in, synced, every tab, a large import, the large seed).
# Three rounds by default, about 45 minutes in full; --quick about 3 minutes a round, --moments part.
#   run.sh [--engine both|chromium|host] [--moments sign-in,demo,demo-tabs,import,large,large-tabs] [--quick] [--settle S] [--rounds N] [--collect] [--detail]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/memory/run.mts "$@"
