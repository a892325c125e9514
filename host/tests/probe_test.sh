#!/usr/bin/env bash
# host-probe prints what the host would answer.
#   probe_test.sh HOST_PROBE
set -euo pipefail
probe=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$probe" serve /deals)
expected_head=$'200\nCross-Origin-Embedder-Policy: require-corp\nCross-Origin-Opener-Policy: same-origin\nAccess-Control-Allow-Origin: norvane://localhost\nContent-Type: text/html\n'
[[ $out == "$expected_head"* ]] || fail "serve /deals: $out"
[[ $("$probe" serve /) == "$out" ]] || fail "serve / differs from the fallback"
[[ $("$probe" serve norvane://localhost) == "$out" ]] || fail "the origin alone differs"
[[ $out =~ sha256\ [0-9a-f]{64} ]] || fail "no digest: $out"

[[ $("$probe" gate 'plugin:path|join') == allowed ]] || fail "join not allowed"
[[ $("$probe" gate 'plugin:window|set_title') == 'Command plugin:window|set_title not allowed by ACL' ]] || fail set_title
[[ $("$probe" gate 'plugin:path|join' settings) == 'Command plugin:path|join not allowed by ACL' ]] || fail "other window"
[[ $("$probe" gate 'plugin:secrets|save') == 'Command plugin:secrets|save not found' ]] || fail "vault slot"
if "$probe" bogus >/dev/null 2>&1; then fail "unknown subcommand accepted"; fi
echo "probe ok"
