#!/usr/bin/env bash
# The host's real window under Xvfb: size, pages from the embedded table, bridge, link rules, exit status.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/scripts/build.sh" release norvane-crm norvane-test-host x11-window
cd "$root"
xvfb-run -a -s '-screen 0 1600x1000x24' \
  python3 host/tests/window/window_test.py build/release/host host/tests/window/driver.js
