#!/usr/bin/env bash
# Web application: type check, lint and unit tests.
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx tsc -b
npx eslint .
# The runner gives a test file whose worker could not start on a busy machine a second run.
node scripts/unit-tests.mjs
