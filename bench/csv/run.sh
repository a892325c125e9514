#!/usr/bin/env bash
# Prints the CSV exchange figures: reading a 50,000-row file and importing 100,000 contacts locally
# in Chromium, then 20,000 and 100,000 contacts written locally in Chromium, in the desktop host's
# window under Xvfb and in native SQLite (the floor), against the devstack.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# The native floor uses the devstack's better-sqlite3 and @powersync/node.
[[ -d $root/devstack/node_modules ]] || (cd "$root/devstack" && npm ci --no-audit --no-fund --loglevel=error)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/csv/run.mts
