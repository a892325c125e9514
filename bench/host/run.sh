#!/usr/bin/env bash
# Host benchmark: serving cost against raw brotli, lookup against std::unordered_map, and cold start
# to first paint with idle memory against Debian's Chromium. Prints figures.
#   bench/host/run.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/scripts/build.sh" release bench_host_serve norvane-test-host >/dev/null
"$root/build/release/bench/bench_host_serve"
xvfb-run -a -s '-screen 0 1600x1000x24' python3 "$root/bench/host/startup.py" \
  "$root/build/release/host/tests/window/norvane-test-host" "$root/web/dist" "${1:-5}"
