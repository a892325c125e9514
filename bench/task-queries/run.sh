#!/usr/bin/env bash
# Prints the plans and times of the task queries of the shell, dashboard and my day, and the cost of
# one task edit under those screens, on the large seed (Chromium against the devstack).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx ../bench/task-queries/run.mts
