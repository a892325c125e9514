#!/usr/bin/env bash
# Vault: unit, interoperability and crash-safety tests under AddressSanitizer and UBSan, the page's
# vault commands through the real window under Xvfb, then a short fuzzing pass of the file reader
# (NORVANE_FUZZ_SECONDS per fuzzer, default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

bash scripts/build.sh asan vault_tests
(cd build/asan && ctest -L vault -j"$(nproc)" --output-on-failure)

bash scripts/build.sh release norvane-test-host x11-window host-probe
xvfb-run -a -s '-screen 0 1600x1000x24' python3 host/vault/tests/window/vault_window_test.py \
  build/release/host host/vault/tests/window/vault_driver.js build/release/host/host-probe

bash host/vault/fuzz/run.sh "${NORVANE_FUZZ_SECONDS:-20}" "$root/build/vault-fuzz-ci"
