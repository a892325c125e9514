#!/usr/bin/env bash
# Installs everything, starts the local development backend with the demo organisation and opens
# the desktop app against it. Stops the backend when the window closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
port=${NORVANE_DEVSTACK_PORT:-8787}
export NORVANE_BACKEND_URL=http://127.0.0.1:$port

bash scripts/install.sh
bash scripts/build.sh release

npm --prefix devstack run --silent devstack -- --port "$port" --seed demo &
devstack=$!
trap 'kill $devstack 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  curl -fsS "$NORVANE_BACKEND_URL/api/health" >/dev/null 2>&1 && break
  sleep 0.1
done

app=$root/build/release/host/norvane-crm
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "No display found; running the window under Xvfb." >&2
  xvfb-run -a -s '-screen 0 1600x1000x24' "$app"
else
  "$app"
fi
