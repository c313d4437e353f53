#!/usr/bin/env bash
# After a failed ThreadSanitizer test run: reruns the failed tests once, but only when every one of them
# was killed by the ThreadSanitizer runtime itself ("ThreadSanitizer failed to allocate ...", no report).
# This toolchain's runtime guesses the size of a thread's dynamic TLS block (a dlopen'ed plugin's, on its
# first use in a thread) from a header it expects just before the block when the block starts 16 bytes
# into a page; glibc writes no such header, so now and then it reads a neighbour's bytes as a huge range,
# fails to map shadow for it and exits. Where the block lands varies from run to run. A test that failed
# any other way, or printed a ThreadSanitizer report, fails the run as it is; so does one that fails again.
# usage: rerun-tsan-runtime-failures.sh BUILD_DIR JOBS [ctest arguments...]
set -euo pipefail
build_dir=$1
jobs=$2
shift 2
failed_list=$build_dir/Testing/Temporary/LastTestsFailed.log
log=$build_dir/Testing/Temporary/LastTest.log
[ -s "$failed_list" ] && [ -s "$log" ] || exit 1

runtime_failures=()
while IFS=: read -r _ name; do
    [ -n "$name" ] || continue
    # The test's own output: from its "Testing: NAME" header to the next test's header.
    output=$(awk -v name="$name" '
        /^[0-9]+\/[0-9]+ Testing: / { inside = ($3 == name); next }
        inside { print }' "$log")
    if grep -q "ThreadSanitizer failed to allocate" <<<"$output" &&
        ! grep -q "WARNING: ThreadSanitizer:\|SUMMARY: ThreadSanitizer" <<<"$output"; then
        runtime_failures+=("$name")
    else
        echo "== $name failed on its own account: not rerun =="
        exit 1
    fi
done <"$failed_list"
[ ${#runtime_failures[@]} -gt 0 ] || exit 1

echo "== the ThreadSanitizer runtime failed to map its memory in: ${runtime_failures[*]}; rerunning them once =="
regex="^($(IFS='|'; echo "${runtime_failures[*]}"))\$"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" -R "$regex" "$@"
