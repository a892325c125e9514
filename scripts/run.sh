#!/usr/bin/env bash
# Installs everything, starts the local development backend with the demo organisation and opens
# the desktop app against it. Stops the backend when the window closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
port=${NORVANE_DEVSTACK_PORT:-8787}
export NORVANE_BACKEND_URL=http://127.0.0.1:$port

# Something already answering on the port (a backend left from an earlier run) would serve the window
# instead of the one started here.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "Port $port is already taken by another program; stop it or choose another port with NORVANE_DEVSTACK_PORT." >&2
  exit 1
fi

# Only what builds and opens the window: the tests' packages and builds come with scripts/test.sh.
bash scripts/install.sh --app --system
# The backend installs its packages (mostly compiling its SQLite) beside the builds and starts as soon
# as they are in. Its own process group: npm starts node as a child, and stopping npm alone leaves
# node on the port.
(
  backend_log=$(mktemp)
  if ! bash scripts/install.sh --npm devstack >"$backend_log" 2>&1; then
    cat "$backend_log" >&2
    echo "The development backend's packages did not install." >&2
    exit 1
  fi
  rm -f "$backend_log"
  exec setsid npm --prefix devstack run --silent devstack -- --port "$port" --seed demo
) &
devstack=$!
trap 'kill -TERM -- -$devstack 2>/dev/null || kill -TERM $devstack 2>/dev/null || true; wait $devstack 2>/dev/null || true' EXIT
# The backend's SQLite is one long compile on one core, the longest step of a first run: the builds,
# which spread over every core, give way to it.
nice -n 10 bash scripts/build.sh app
until curl -fsS "$NORVANE_BACKEND_URL/api/health" >/dev/null 2>&1; do
  if ! kill -0 "$devstack" 2>/dev/null; then
    echo "The development backend did not start." >&2
    exit 1
  fi
  sleep 0.1
done

app=$root/build/release/host/norvane-crm
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "No display found; running the window under Xvfb." >&2
  xvfb-run -a -s '-screen 0 1600x1000x24' "$app"
else
  "$app"
fi
