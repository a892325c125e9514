#!/usr/bin/env bash
# Web application: type check, lint and unit tests.
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx tsc -b
npx eslint .
npx vitest run --passWithNoTests
