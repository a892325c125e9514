#!/usr/bin/env bash
# Prints the web sync figures against the devstack's large seed: headless Chromium, then the desktop
# host's window under Xvfb, beside the native floor. Three rounds by default, about 35 minutes;
# --rounds 1 about 12, --sync-only a minute or two a round.
#   run.sh [--rounds N] [--sync-only] [--engine chromium|host]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# The native floor uses the devstack's better-sqlite3 and @powersync/node.
[[ -d $root/devstack/node_modules ]] || (cd "$root/devstack" && npm ci --no-audit --no-fund --loglevel=error)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/web-sync/run.mts "$@"
