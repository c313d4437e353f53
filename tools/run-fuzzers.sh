#!/usr/bin/env bash
# Runs every fuzzer in DIR for SECONDS each, all at once. Exits non-zero when one of them found a crash, when
# none was built, when one named in DIR/fuzzers.list (every fuzzer the build configured) is missing, or when
# one ended without running its inputs: a fuzz stage that ran nothing has tested nothing.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DIR SECONDS"; exit 2; }
[ -d "$1" ] || { echo "no fuzzers built: $1 is no folder"; exit 1; }
dir=$(cd "$1" && pwd); seconds=$2
shopt -s nullglob
status=0
if [ -f "$dir/fuzzers.list" ]; then
  while read -r listed; do
    [ -z "$listed" ] && continue
    if ! [ -x "$dir/$listed" ] || ! [ -f "$dir/$listed" ]; then echo "fuzzer $listed was not built"; status=1; fi
  done <"$dir/fuzzers.list"
fi
pids=(); names=(); logs=()
for f in "$dir"/*; do
  case "$f" in *.corpus|*.max_len|*.list) continue ;; esac
  [ -x "$f" ] && [ -f "$f" ] || continue
  name=$(basename "$f")
  work=$(mktemp -d); log=$(mktemp)
  corpus_src=""
  [ -f "$f.corpus" ] && corpus_src=$(cat "$f.corpus")
  if [ -n "$corpus_src" ] && [ -d "$corpus_src" ]; then cp -r "$corpus_src"/. "$work"/ ; fi
  max_len=()
  [ -f "$f.max_len" ] && max_len=(-max_len="$(cat "$f.max_len")")
  # A slow input (over 10 s) or one that needs over 2 GB is a failure like a crash.
  ( cd "$work" && "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "${max_len[@]}" "$work" >"$log" 2>&1;
    rc=$?; if [ $rc -ne 0 ]; then echo "fuzzer $name failed ($rc):"; tail -40 "$log"; fi; exit $rc ) &
  pids+=($!); names+=("$name"); logs+=("$log")
done
if [ ${#pids[@]} -eq 0 ]; then echo "no fuzzers built in $dir"; exit 1; fi
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; continue; fi
  # libFuzzer ends a run that went through with "Done N runs in S second(s)".
  if grep -Eq '^Done [1-9][0-9]* runs' "${logs[$i]}"; then
    echo "fuzzer ${names[$i]}: no crash in ${seconds}s ($(grep -Eo '^Done [0-9]+ runs' "${logs[$i]}" | head -1 | cut -d' ' -f2) runs)"
  else
    echo "fuzzer ${names[$i]} ran no input:"; tail -20 "${logs[$i]}"; status=1
  fi
done
exit $status
