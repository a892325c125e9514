#!/usr/bin/env bash
# Prints how long a fresh clone of this repository's HEAD takes from `bash scripts/run.sh` to the
# desktop window on screen, as a newcomer's first run does (the machine's packages and npm cache are
# kept; the clone's node_modules and build folders start empty).
#   bench/first-run/run.sh [ROUNDS] [COMMIT]   (default: one round of HEAD)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-1}
commit=${2:-HEAD}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

for round in $(seq "$rounds"); do
  work=$(mktemp -d)
  git clone -q "$root" "$work/repo"
  git -C "$work/repo" checkout -q "$(git -C "$root" rev-parse "$commit")"
  display=$((100 + RANDOM % 800))
  Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  port=$(free_port)
  load_before=$(cut -d' ' -f1 /proc/loadavg)
  start=$(date +%s.%N)
  # Its own session, so that the backend and the window it starts stop with it.
  (cd "$work/repo" && DISPLAY=":$display" NORVANE_DEVSTACK_PORT=$port XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" setsid bash scripts/run.sh >"$work/run.log" 2>&1) &
  runner=$!
  shown=
  deadline=$((SECONDS + 1800))
  while kill -0 "$runner" 2>/dev/null && ((SECONDS < deadline)); do
    if DISPLAY=":$display" xdotool search --onlyvisible --name '^Norvane CRM$' >/dev/null 2>&1; then
      shown=$(date +%s.%N)
      break
    fi
    sleep 0.2
  done
  load_after=$(cut -d' ' -f1 /proc/loadavg)
  # The window's end ends run.sh, whose exit stops the backend it started.
  pkill -TERM -f "$work/repo/build" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  if [[ -z $shown ]]; then
    echo "round $round: no window; the run's log:" >&2
    tail -20 "$work/run.log" >&2
    rm -rf "$work"
    exit 1
  fi
  printf 'round %d: fresh clone to the window %.1f s (load %s -> %s, %d cores)\n' \
    "$round" "$(awk "BEGIN { print $shown - $start }")" "$load_before" "$load_after" "$(nproc)"
  rm -rf "$work"
done
