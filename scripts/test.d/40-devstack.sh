#!/usr/bin/env bash
# Development backend and sync service: type check, then its tests, each of which starts its own devstack
# on a free port with a temporary data folder, with the real sync client library against it.
set -euo pipefail
cd "$(dirname "$0")/../../devstack"
npx tsc --noEmit -p .
npm run --silent test
