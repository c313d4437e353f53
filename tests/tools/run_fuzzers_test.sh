#!/usr/bin/env bash
# tools/run-fuzzers.sh against stand-in fuzzers (scripts that print what libFuzzer prints): it passes only when
# every fuzzer the build configured was built, ran inputs and found no crash.
set -uo pipefail
runner=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0

fuzzer() {  # fuzzer DIR NAME EXIT-STATUS OUTPUT
  mkdir -p "$1"
  printf '#!/bin/sh\necho "%s"\nexit %s\n' "$4" "$3" >"$1/$2"
  chmod +x "$1/$2"
}

expect() {  # expect STATUS WHAT DIR
  bash "$runner" "$3" 1 >"$work/out" 2>&1
  local status=$?
  if { [ "$1" = pass ] && [ $status -ne 0 ]; } || { [ "$1" = fail ] && [ $status -eq 0 ]; }; then
    echo "FAILED: $2 should $1 (exit $status):"; sed 's/^/  /' "$work/out"; failures=$((failures + 1))
  else
    echo "ok: $2 ($1)"
  fi
}

mkdir -p "$work/empty"
expect fail "a folder without fuzzers" "$work/empty"
expect fail "a folder that does not exist" "$work/missing"

fuzzer "$work/good" fuzz_a 0 "Done 1234 runs in 1 second(s)"
fuzzer "$work/good" fuzz_b 0 "Done 7 runs in 1 second(s)"
printf 'fuzz_a\nfuzz_b\n' >"$work/good/fuzzers.list"
expect pass "fuzzers that ran and found nothing" "$work/good"

cp -r "$work/good" "$work/unbuilt"; printf 'fuzz_a\nfuzz_b\nfuzz_c\n' >"$work/unbuilt/fuzzers.list"
expect fail "a configured fuzzer that was not built" "$work/unbuilt"

cp -r "$work/good" "$work/idle"; fuzzer "$work/idle" fuzz_c 0 "INFO: 0 files found"
expect fail "a fuzzer that ran no input" "$work/idle"

cp -r "$work/good" "$work/zero"; fuzzer "$work/zero" fuzz_c 0 "Done 0 runs in 0 second(s)"
expect fail "a fuzzer that ran zero inputs" "$work/zero"

cp -r "$work/good" "$work/crash"; fuzzer "$work/crash" fuzz_c 77 "==1==ERROR: AddressSanitizer: heap-buffer-overflow"
expect fail "a fuzzer that found a crash" "$work/crash"

[ $failures -eq 0 ]
