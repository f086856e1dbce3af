#!/usr/bin/env python3
"""Start-up figures: wall time from process start to the first frame, and peak RSS.

Runs the display offscreen with the software renderer N times (default 10); the
display leaves right after its first frame. Prints the median, min and max of
the time-to-first-frame reported by the display itself (measured from the
start of main), the wall time of the whole process, and the peak RSS.

    bench/startup.py [build/dalvi_display] [runs]
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

binary = sys.argv[1] if len(sys.argv) > 1 else "build/dalvi_display"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10

first_frame, wall, rss = [], [], []
with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen",
               QT_QUICK_BACKEND="software", DALVI_EXIT_AFTER_FIRST_FRAME="1", DALVI_LOG_STDOUT="1")
    os.chmod(home, 0o700)
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        out = proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        wall.append((time.perf_counter() - start) * 1000)
        rss.append(usage.ru_maxrss / 1024)
        m = re.search(r"Первый кадр через (\d+) мс", out)
        if not m or status != 0:
            sys.exit("no first frame reported (exit status %d)" % status)
        first_frame.append(int(m.group(1)))

print("runs                      %d" % runs)
print("first frame, median (ms)  %.0f  (min %d, max %d)" % (statistics.median(first_frame), min(first_frame), max(first_frame)))
print("process wall, median (ms) %.0f" % statistics.median(wall))
print("peak RSS, max (MB)        %.1f" % max(rss))
