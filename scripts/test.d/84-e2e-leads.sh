#!/usr/bin/env bash
# Leads, companies and contacts end to end, every edit dialog whose record is deleted elsewhere
# while open, and the dialogs whose date text is no date: in headless Chromium against the devstack, then a lead
# converted offline inside the desktop host under Xvfb. The files run one after the other (two Vite
# builds may not run at once); each builds the web application and starts the devstack itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/e2e"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx tsx --test --test-concurrency=1 --test-timeout=1200000 tests/leads.test.ts tests/companies-contacts.test.ts tests/vanished-records.test.ts tests/dialog-saves.test.ts tests/date-saves.test.ts
if [[ -f $root/host/main.cpp && -f $root/e2e/lib/agent.ts ]]; then
  xvfb-run -a -s '-screen 0 1600x1000x24' npx tsx --test --test-concurrency=1 --test-timeout=1200000 tests/leads-host-window.test.ts
else
  echo "no desktop host or test agent in this tree: host-window test of leads skipped"
fi
