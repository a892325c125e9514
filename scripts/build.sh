#!/usr/bin/env bash
# Builds the web application and the host that embeds it.
#   scripts/build.sh [release|asan] [TARGET...]   (default: release, everything, into build/<kind>)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}

: "${NORVANE_BACKEND_URL:=http://127.0.0.1:8787}"
export VITE_BACKEND_BASE_URL=${VITE_BACKEND_BASE_URL:-$NORVANE_BACKEND_URL}
export VITE_SYNC_SERVICE_URL=${VITE_SYNC_SERVICE_URL:-$NORVANE_BACKEND_URL/powersync}
export VITE_VAULT_PASSWORD=${VITE_VAULT_PASSWORD:-norvane-devstack-vault-1}

(cd "$root/web" && npm run --silent build)

case $kind in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DNORVANE_SANITIZE=ON) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$kind" "${flags[@]}" -DNORVANE_WEB_DIST="$root/web/dist" >/dev/null
targets=()
for t in "${@:2}"; do targets+=(--target "$t"); done
cmake --build "$root/build/$kind" -j"$(nproc)" "${targets[@]}"
