#!/usr/bin/env bash
# Vault: unit, interoperability and crash-safety tests under AddressSanitizer and UBSan, then a short
# fuzzing pass of the file reader (NORVANE_FUZZ_SECONDS per fuzzer, default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/vault-asan

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DNORVANE_SANITIZE=ON -DNORVANE_WEB_DIST="$root/web/dist" >/dev/null
cmake --build "$build" -j"$(nproc)" --target vault_tests
(cd "$build" && ctest -L vault -j"$(nproc)" --output-on-failure)

bash "$root/host/vault/fuzz/run.sh" "${NORVANE_FUZZ_SECONDS:-20}" "$root/build/vault-fuzz-ci"
