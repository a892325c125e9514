#!/usr/bin/env bash
# Leads, companies and contacts end to end in headless Chromium against the devstack (each test file
# builds the web application and starts the devstack itself, and stops it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-timeout=1200000 tests/leads.test.ts tests/companies-contacts.test.ts
