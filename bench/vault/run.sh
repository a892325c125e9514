#!/usr/bin/env bash
# Vault benchmark: builds an optimised bench_vault and prints its figures.
#   bench/vault/run.sh [ROUNDS]   (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNORVANE_TESTS=OFF -DNORVANE_WEB_DIST="$root/web/dist" >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_vault >/dev/null
"$build/bench/vault/bench_vault" "${1:-5}"
