#!/usr/bin/env bash
# Builds the web application and the host that embeds it, installing the web app's packages if missing.
#   scripts/build.sh [release|asan|app] [TARGET...]   (default: release, everything, into build/<kind>)
# app: the desktop app alone, without the tests and benchmarks, into build/release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}

: "${NORVANE_BACKEND_URL:=http://127.0.0.1:8787}"
export VITE_BACKEND_BASE_URL=${VITE_BACKEND_BASE_URL:-$NORVANE_BACKEND_URL}
export VITE_SYNC_SERVICE_URL=${VITE_SYNC_SERVICE_URL:-$NORVANE_BACKEND_URL/powersync}
export VITE_VAULT_PASSWORD=${VITE_VAULT_PASSWORD:-norvane-devstack-vault-1}

dir=$kind
case $kind in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_TESTS=ON -DNORVANE_BENCH=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DNORVANE_SANITIZE=ON -DNORVANE_TESTS=ON -DNORVANE_BENCH=ON) ;;
  # The same folder as release, so that a later test run builds only what the app did not need.
  app) dir=release flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_TESTS=OFF -DNORVANE_BENCH=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$dir" "${flags[@]}" -DNORVANE_WEB_DIST="$root/web/dist" >/dev/null
# The host's own code needs neither the web app's packages nor its build: it compiles beside both,
# and only the embedded assets and the links wait for them.
cmake --build "$root/build/$dir" -j"$(nproc)" --target norvane_host embed_assets >"$root/build/$dir/host-beside-web.log" 2>&1 &
host=$!
if ! bash "$root/scripts/install.sh" --npm web || ! (cd "$root/web" && npm run --silent build); then
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
  exit 1
fi
if ! wait "$host"; then
  cat "$root/build/$dir/host-beside-web.log" >&2
  exit 1
fi
targets=()
for t in "${@:2}"; do targets+=(--target "$t"); done
[[ $kind == app && ${#targets[@]} -eq 0 ]] && targets=(--target norvane-crm)
cmake --build "$root/build/$dir" -j"$(nproc)" "${targets[@]}"
