#!/bin/bash
# The show benchmark in its four configurations, one after another so that they see the same machine:
# programs built ahead and in the frame (--before), each on a cold shader cache (an empty
# MESA_SHADER_CACHE_DIR) and then warm (the folder the cold run filled). Run from anywhere:
# show_cache_runs.sh BUILD_DIR
build=$(cd "$1" && pwd)
export LP_NUM_THREADS=8 XDG_RUNTIME_DIR=$(mktemp -d)
caches=$(mktemp -d)
mkdir -p "$caches/after" "$caches/before"
for step in "after cold" "before cold" "after warm" "before warm"; do
  set -- $step
  flag=""
  [ "$1" = before ] && flag=--before
  echo "== $step ($(uptime))"
  MESA_SHADER_CACHE_DIR="$caches/$1" xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_vexel_show" $flag 2>&1 \
    | grep -v "QStandardPaths\|PulseAudio"
done
rm -rf "$caches" "$XDG_RUNTIME_DIR"
