#!/usr/bin/env bash
# Runs every test suite: installs what is missing, builds, then each scripts/test.d/*.sh in order.
#   scripts/test.sh [SUITE_NAME_SUBSTRING]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install.sh || { echo "install failed" >&2; exit 1; }

passed=0 failed=0 failures=()
for suite in scripts/test.d/*.sh; do
  [[ -e $suite ]] || continue
  name=$(basename "$suite" .sh)
  [[ -n ${1:-} && $name != *"$1"* ]] && continue
  echo "=== suite $name"
  start=$SECONDS
  if bash "$suite"; then
    passed=$((passed + 1)); echo "=== suite $name passed ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1)); failures+=("$name"); echo "=== suite $name FAILED ($((SECONDS - start)) s)"
  fi
done
((failed)) && printf 'failed suite: %s\n' "${failures[@]}"
echo "suites: $passed passed, $failed failed"
((failed == 0))
