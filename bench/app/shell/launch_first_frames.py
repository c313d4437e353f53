#!/usr/bin/env python3
# The program launched on a cold shader cache (a fresh XDG_CACHE_HOME) and again on the same cache (warm):
# when its first frame is handed to the destinations after exec, and the longest interval after it, from
# the frame times the program records with VEXEL_FRAME_TIMES (steady clock). Each pair starts with a launch
# of its own that makes the settings and the library, so that cold and warm differ only in the cache.
# Run under xvfb-run from anywhere: launch_first_frames.py BUILD_DIR [PAIRS].
import os, shutil, subprocess, sys, tempfile, time
vexel = os.path.join(sys.argv[1], 'bin', 'Vexel')
def launch(home, cache, what):
    out = os.path.join(home, 'frames-%s.txt' % what)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + '/config', XDG_DATA_HOME=home + '/data',
               XDG_RUNTIME_DIR=home + '/runtime', XDG_CACHE_HOME=cache, QT_QPA_PLATFORM='xcb',
               LP_NUM_THREADS='8', VEXEL_FRAME_TIMES=out, QTWEBENGINE_DISABLE_SANDBOX='1')
    env.pop('MESA_SHADER_CACHE_DIR', None); env.pop('MESA_SHADER_CACHE_DISABLE', None)
    load = os.getloadavg()[0]
    t0 = time.monotonic_ns()
    p = subprocess.Popen([vexel], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 180
    while not os.path.exists(out) and time.monotonic() < deadline and p.poll() is None:
        time.sleep(0.2)
    time.sleep(0.5)
    p.kill(); p.wait()
    if not os.path.exists(out):
        print('%-6s no frame times' % what); return None
    times = [int(l) for l in open(out) if l.strip()]
    first = (times[0] - t0) / 1e6
    intervals = [(b - a) / 1e6 for a, b in zip(times, times[1:])]
    late = sum(1 for i in intervals if i > 50)
    print('%-6s load %5.1f  first frame %7.0f ms after exec  after it: max interval %6.1f ms, %d over 50 ms, median %.1f ms (%d frames)'
          % (what, load, first, max(intervals), late, sorted(intervals)[len(intervals) // 2], len(times)))
    return first
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
for r in range(runs):
    home = tempfile.mkdtemp(prefix='vexel-launch')
    os.makedirs(home + '/runtime', mode=0o700)
    first = tempfile.mkdtemp(prefix='vexel-cache')
    launch(home, first, 'setup')  # the settings and library made
    shutil.rmtree(first, ignore_errors=True)
    cache = tempfile.mkdtemp(prefix='vexel-cache')
    cold = launch(home, cache, 'cold')
    warm = launch(home, cache, 'warm')
    if cold and warm: print('       cold first frame - warm first frame: %.0f ms' % (cold - warm))
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(cache, ignore_errors=True)
