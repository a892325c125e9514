#!/usr/bin/env bash
# Prints whether the window stays usable while a 50,000-row import goes up and comes back: the delay
# of a one-row query sent every second, in headless Chromium and in the desktop host's window under
# Xvfb, with the phases' times, the database's longest lock holds and the machine's load.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx ../bench/upload-import/usable.mts "$@"
