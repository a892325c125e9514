#!/usr/bin/env bash
# Prints the tasks tab's figures (Chromium against the devstack, demo organisation with 5,000 tasks);
# under xvfb-run the board's status change is measured in the desktop host's window too.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/tasks/run.mts
