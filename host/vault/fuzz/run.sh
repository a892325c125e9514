#!/usr/bin/env bash
# Builds the vault fuzzers with clang and libFuzzer and runs each for SECONDS (default 20).
#   host/vault/fuzz/run.sh [SECONDS] [WORK_DIR]
# Prints the executions reached per fuzzer; exits non-zero when a fuzzer finds a fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vault=$(cd "$here/.." && pwd)
root=$(cd "$vault/../.." && pwd)
seconds=${1:-20}
work=${2:-$root/build/vault-fuzz}
mkdir -p "$work/objects"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root/host" -I"$here"
  -DNORVANE_VAULT_SALT='"fuzzing-only-salt-of-thirty-ch"')
read -r -a libs <<<"$(pkg-config --libs libsodium liblz4)"

# Every source once with coverage instrumentation, in parallel; then the programs linked from them.
library=(age crypto lz4_block secret_bytes state vault_file)
pids=()
for name in "${library[@]}" fuzz/fuzz_vault_file fuzz/fuzz_vault_state fuzz/make_seeds; do
  source=$vault/$name.cpp object=$work/objects/$(basename "$name").o
  if [[ ! -f $object || $source -nt $object || -n $(find "$vault" -name '*.h' -newer "$object" -print -quit) ]]; then
    clang++ "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$source" -o "$object" &
    pids+=($!)
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
objects=("${library[@]/#/$work/objects/}") && objects=("${objects[@]/%/.o}")
clang++ -fsanitize=address,undefined "$work/objects/make_seeds.o" "${objects[@]}" "${libs[@]}" -o "$work/make_seeds"
for name in vault_file vault_state; do
  clang++ -fsanitize=fuzzer,address,undefined "$work/objects/fuzz_$name.o" "${objects[@]}" "${libs[@]}" -o "$work/fuzz_$name"
done

mkdir -p "$work/corpus-file" "$work/corpus-state" "$work/artifacts"
"$work/make_seeds" "$work/corpus-file" "$work/corpus-state"

status=0
for name in vault_file vault_state; do
  log=$work/$name.log
  if "$work/fuzz_$name" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/$name-" "$work/corpus-${name#vault_}" >"$log" 2>&1; then
    echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions in $seconds s, no finding"
  else
    status=1
    echo "fuzz_$name FOUND A FAULT; see $log and $work/artifacts" >&2
    tail -40 "$log" >&2
  fi
done
exit $status
