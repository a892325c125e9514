#!/usr/bin/env bash
# Host unit tests (asset table, serving, capability, gate, plugins, probe) under ASan and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/scripts/build.sh" asan
cd "$root/build/asan"
ctest --output-on-failure -j"$(nproc)"
