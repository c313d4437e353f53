#!/usr/bin/env bash
# Runs every fuzzer in DIR for SECONDS each, all at once; exits non-zero when one of them found a crash.
set -uo pipefail
dir=$(cd "$1" && pwd); seconds=$2
shopt -s nullglob
pids=(); names=()
for f in "$dir"/*; do
  case "$f" in *.corpus|*.max_len) continue ;; esac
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
  pids+=($!); names+=("$name")
done
[ ${#pids[@]} -eq 0 ] && { echo "no fuzzers built"; exit 0; }
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then echo "fuzzer ${names[$i]}: no crash in ${seconds}s"; else status=1; fi
done
exit $status
