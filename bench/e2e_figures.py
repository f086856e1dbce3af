#!/usr/bin/env python3
"""End-to-end figures of the real display against the simulator and a broker.

    bench/e2e_figures.py latency [updates]   (default 200)
    bench/e2e_figures.py soak [minutes] [--speed X] [--every S] [--diagnostic]
    bench/e2e_figures.py screens [--out DIR]
    ... [--program COMMAND]... [--xvfb]

latency: the simulator publishes `updates` order contexts 100 ms apart; for
each, the time from its creation on the simulator (the message's created_at,
taken just before publishing) to the display's log line that applies it
("Применяем app context ... orderId[lat-N]"), and to the first frame swapped
after it ("Контекст на экране"). Prints p50, p90, p99 and max of both.
Both modes first print the paired start: the first frame after main, and the
first context on screen after launch.

soak: the looping restaurant scenario for `minutes` of wall time (default 10),
played `--speed` times faster (default: as fast as makes the run cover a day
of scenario time). Prints one line every `--every` seconds (default 60) with
the display's RSS and the contexts applied so far, then its CPU time, peak RSS
(VmHWM) and the RSS growth over the second half of the run, from its two end
samples and from a straight line fitted through all of them. `--diagnostic`
also preloads bench/memory_probe.cpp (built on first use): each line then
carries the malloc heap in use, the QML engine's heap after a forced garbage
collection, the font families and the log history held in memory.

screens: the restaurant scenario's steps one by one, each held until it is on
screen and its pictures have come, and a screenshot of each of the idle,
order, loyalty, carousel, payment and paid screens, full screen at 1920x1080,
saved in `--out` (default screens/ in the build folder) under the program's label.

--program: the display to run (default: the Linux build's dalvi_display).
Give it more than once to run several side by side against the same run of
the simulator, each with a home of its own; latency then reports each.
A command starting with `wine` runs a Windows build, with the Windows
platform plugin on a private 1920x1080 Xvfb and a fresh wine prefix:
    --program build/dalvi_display --program "wine build-windows/dalvi_display.exe"
(wine hands DALVI_* variables on as they are and Qt's as WINEQT_*; the
software renderer, as Quick's Direct3D path fails under wine). A Linux
program runs offscreen unless `--xvfb` (or screens) puts it on a private
Xvfb too, where it draws through xcb as a Windows build does through wine.

Uses the shared private broker (scripts/broker; started and stopped here when
it was not running), a vhost of its own, and the software renderer. Build
first (scripts/setup). Set BUILD_DIR for another build.
"""
import argparse
import datetime as dt
import json
import os
import re
import secrets
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(os.environ.get("BUILD_DIR", os.path.join(ROOT, "build")))
BROKER = os.path.join(ROOT, "scripts", "broker")


def broker(*args, capture=False):
    env = dict(os.environ, BUILD_DIR=BUILD)
    env.pop("DALVI_BROKER_DIR", None)
    return subprocess.run([BROKER, *args], env=env, check=True, text=True,
                          stdout=subprocess.PIPE if capture else subprocess.DEVNULL)


def broker_env():
    out = broker("env", capture=True).stdout
    env = {}
    for line in out.splitlines():
        if line.startswith("export "):
            key, _, value = line[7:].partition("=")
            env[key] = value.strip("'\"")
    return env


def control(base, path, body=None):
    data = json.dumps(body).encode() if body is not None else b""
    req = urllib.request.Request(base + "/_control/" + path, data=data, method="POST" if body is not None or path != "state" else "GET")
    with urllib.request.urlopen(req, timeout=10) as r:
        return json.loads(r.read() or b"{}")


def wait_for(predicate, timeout, what):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.2)
    raise SystemExit(f"e2e_figures: timed out waiting for {what}")


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def rss_kb(pid, field="VmRSS"):
    for line in read(f"/proc/{pid}/status").splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    fields = read(f"/proc/{pid}/stat").rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


class Display:
    """One display program paired with the simulator: the Linux build, or a
    Windows build under wine, with a home (or wine prefix) of its own."""

    def __init__(self, command, label, work, xvfb):
        self.argv = shlex.split(command)
        self.wine = os.path.basename(self.argv[0]) in ("wine", "wine64")
        self.label = label
        self.dir = os.path.join(work, label)
        os.makedirs(self.dir)
        self.log_path = os.path.join(self.dir, "display.log")
        self.shots = os.path.join(self.dir, "shots")
        self.xvfb = xvfb or self.wine
        self.x = None
        self.process = None
        self.env = {}

    def path(self, path):
        """A path as the program sees it: wine maps the Unix root to Z:."""
        return "Z:" + path.replace("/", "\\") if self.wine else path

    def prepare(self, settings, probe, probe_file, every, screenshots):
        env = dict(os.environ, DALVI_SETTINGS=self.path(settings), DALVI_LOG_STDOUT="1")
        qt = {"QT_QUICK_BACKEND": "software"}
        if self.xvfb:
            self.x = Xvfb(self.dir)
            env["DISPLAY"] = self.x.display
        if self.wine:
            env.update(WINEPREFIX=os.path.join(self.dir, "wine"), WINEDEBUG="-all", WINEARCH="win64",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
            qt["QT_FORCE_STDERR_LOGGING"] = "1"
            # Qt's variables reach a Windows program only under the WINE prefix.
            env.update({"WINE" + k: v for k, v in qt.items()})
            # The prefix is made before the launch, so it is not counted in the start.
            subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=env)
        else:
            home = os.path.join(self.dir, "home")
            os.makedirs(os.path.join(home, "config"))
            env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_RUNTIME_DIR=self.dir, QT_QPA_PLATFORM="xcb" if self.xvfb else "offscreen", **qt)
        if probe:
            env.update(LD_PRELOAD=probe, DALVI_MEMORY_PROBE_FILE=probe_file,
                       DALVI_MEMORY_PROBE_MS=str(every * 1000), QT_LOGGING_RULES="qt.qml.gc.statistics=true;qt.qml.gc.allocatorStats=true")
        if screenshots:
            os.makedirs(self.shots)
            env.update(DALVI_SCREENSHOT_DIR=self.path(self.shots), DALVI_SCREENSHOT_INTERVAL_MS="500")
        self.env = env

    def start(self, payload):
        self.launched = time.time()
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen([*self.argv, json.dumps(payload)], env=self.env, stdout=log,
                                            stderr=subprocess.STDOUT)

    def log(self):
        return read(self.log_path)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.wine:
            # Whatever the program left running in its prefix ends with it.
            subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        if self.x:
            self.x.stop()


class Xvfb:
    """A private X server, 1920x1080, that only this run uses."""

    def __init__(self, folder):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                                         "-nolisten", "tcp"], pass_fds=(write_end,),
                                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "xvfb.log"), "w"))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise SystemExit("e2e_figures: Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def labels_for(commands):
    """Short, distinct names for the programs: linux, wine, linux-2, ..."""
    names, seen = [], {}
    for command in commands:
        base = "wine" if os.path.basename(shlex.split(command)[0]) in ("wine", "wine64") else "linux"
        seen[base] = seen.get(base, 0) + 1
        names.append(base if seen[base] == 1 else f"{base}-{seen[base]}")
    return names


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("mode", nargs="?", default="latency", choices=("latency", "soak", "screens"))
    parser.add_argument("amount", nargs="?", type=int)
    parser.add_argument("--speed", type=float)
    parser.add_argument("--every", type=float, default=60)
    parser.add_argument("--diagnostic", action="store_true")
    parser.add_argument("--program", action="append")
    parser.add_argument("--xvfb", action="store_true")
    parser.add_argument("--out", default=os.path.join(BUILD, "screens"))
    options = parser.parse_args()
    mode = options.mode
    amount = options.amount or (200 if mode == "latency" else 10)
    speed = options.speed or (24 * 60 / amount if mode == "soak" else 1)
    every = options.every
    commands = options.program or [os.path.join(BUILD, "dalvi_display")]
    if mode == "soak" and len(commands) > 1:
        raise SystemExit("e2e_figures: soak runs one program")
    probe = build_probe() if options.diagnostic else None

    started_broker = subprocess.run([BROKER, "status"], env=dict(os.environ, BUILD_DIR=BUILD),
                                    stdout=subprocess.DEVNULL).returncode != 0
    if started_broker:
        broker("start")
    benv = broker_env()
    tag = secrets.token_hex(4)
    vhost, user, password = f"bench-{tag}", f"bench-display-{tag}", secrets.token_urlsafe(18)
    broker("setup", vhost, user, password)
    oauth = secrets.token_urlsafe(14)

    posim = None
    displays = []
    work = tempfile.mkdtemp(prefix="dalvi-e2e-figures-")
    try:
        os.chmod(work, 0o700)
        ready = os.path.join(work, "ready.json")
        posim_env = dict(os.environ, POSIM_OAUTH_PASSWORD=oauth, POSIM_BROKER_HOST=benv["DALVI_BROKER_HOST"],
                         POSIM_BROKER_PORT=benv["DALVI_BROKER_PORT"], POSIM_BROKER_VHOST=vhost,
                         POSIM_BROKER_ADMIN_USER=benv["DALVI_BROKER_USER"],
                         POSIM_BROKER_ADMIN_PASSWORD=benv["DALVI_BROKER_PASSWORD"],
                         POSIM_DISPLAY_BROKER_USER=user, POSIM_DISPLAY_BROKER_PASSWORD=password,
                         POSIM_SETTINGS_PIN="1357")
        posim = subprocess.Popen([os.path.join(BUILD, "tools/posim/posim"), "--out", os.path.join(work, "posim"),
                                  "--ready-file", ready, "--token-ttl", "3600", "--quiet", "--speed", str(speed)],
                                 env=posim_env)
        wait_for(lambda: os.path.exists(ready), 20, "the simulator")
        info = json.loads(read(ready))
        base = info["base_url"]
        if mode in ("latency", "screens"):
            control(base, "scenario?action=pause", {})

        settings = os.path.join(work, "display.ini")
        with open(settings, "w") as f:
            f.write(f"auth_base_url={base}\npayloads_base_url={base}\nterminals_base_url={base}\n"
                    f"oauth_password={oauth}\ndefault_settings_pin=2468\n")
        probe_file = os.path.join(work, "probe.txt")
        for command, label in zip(commands, labels_for(commands)):
            display = Display(command, label, work, options.xvfb or mode == "screens")
            displays.append(display)
            display.prepare(settings, probe, probe_file, every, mode == "screens")
        for display in displays:
            display.start(info["payload"])
        for display in displays:
            wait_for(lambda: "onConsumer Channel" in display.log(), 180, f"the consumer of the {display.label} display")
        for display in displays:
            startup(display)

        if mode == "latency":
            latency(base, work, displays, amount)
        elif mode == "screens":
            screens(base, displays, options.out)
        else:
            soak(displays[0].process.pid, amount, speed, every, displays[0].log_path, probe_file if probe else None)
    finally:
        for display in reversed(displays):
            display.stop()
        if posim:
            posim.terminate()
            try:
                posim.wait(timeout=15)
            except subprocess.TimeoutExpired:
                posim.kill()
        subprocess.run([BROKER, "ctl", "delete_vhost", vhost], env=dict(os.environ, BUILD_DIR=BUILD),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if started_broker:
            broker("stop")
        shutil.rmtree(work, ignore_errors=True)


def startup(display):
    """The paired display's first frame, and its first context on screen, after launch."""
    wait_for(lambda: "Контекст на экране" in display.log(), 60, "the first context on screen")
    text = display.log()
    first = re.search(r"Первый кадр через (\d+) мс", text)
    shown = re.search(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+) .*Контекст на экране", text, re.M)
    on_screen = (dt.datetime.strptime(shown.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp() - display.launched) * 1000
    print(f"{display.label}: paired start: first frame {first.group(1) if first else '?'} ms after main; "
          f"first context on screen {on_screen:.0f} ms after launch (connect, subscribe and broker included)")


def latency(base, work, displays, count):
    first = control(base, f"burst?count={count}&interval_ms=100", {})["first_order_id"]
    start = int(first.split("-")[1])
    last_id = f"lat-{start + count - 1}"
    for display in displays:
        wait_for(lambda: f"orderId[{last_id}]" in display.log(), count * 0.1 + 60, f"the last update ({display.label})")
    created = {}
    for line in read(os.path.join(work, "posim", "published.jsonl")).splitlines():
        rec = json.loads(line)
        if rec.get("kind") == "context" and str(rec.get("order_id", "")).startswith("lat-") and rec.get("created_at"):
            t = dt.datetime.strptime(rec["created_at"], "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=dt.timezone.utc)
            created.setdefault(rec["order_id"], t.timestamp())
    for display in displays:
        latency_of(display, created, count)


def latency_of(display, created, count):
    applied, on_screen = {}, {}
    pattern = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+) .*Применяем app context .*orderId\[(lat-\d+)\]")
    # The display notes the first frame swapped after each applied context.
    frame = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+) .*Контекст на экране")
    pending = None
    for line in display.log().splitlines():
        m = pattern.match(line)
        if m and m.group(2) not in applied:
            applied[m.group(2)] = dt.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()  # local time
            pending = m.group(2)
            continue
        f = frame.match(line)
        if f and pending and pending not in on_screen:
            on_screen[pending] = dt.datetime.strptime(f.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
            pending = None

    def report(label, times):
        lat = sorted((times[k] - created[k]) * 1000 for k in created if k in times)
        if not lat:
            raise SystemExit(f"e2e_figures: no update was matched ({display.label}, {label})")

        def pct(p):
            return lat[min(len(lat) - 1, int(round(p / 100 * (len(lat) - 1))))]
        print(f"{display.label}: e2e latency over {len(lat)} of {count} updates ({label}), ms: "
              f"p50 {pct(50):.1f}  p90 {pct(90):.1f}  p99 {pct(99):.1f}  max {lat[-1]:.1f}  mean {statistics.mean(lat):.1f}")
    report("publish -> applied", applied)
    report("publish -> first frame on screen", on_screen)


# The scenario's steps that show each screen, by their titles.
SCREENS = {"Ожидание гостя": "idle", "Блины и морс": "order", "Гость определён": "loyalty",
           "Акции": "carousel", "Оплата": "payment", "Оплачено": "paid"}


def screens(base, displays, out):
    """Publishes the scenario's contexts one by one and saves each display's
    screenshot of the screens named in SCREENS."""
    with open(os.path.join(ROOT, "tools", "posim", "scenarios", "restaurant_ru.json"), encoding="utf-8") as f:
        scenario = json.load(f)
    context = None
    for step in scenario["steps"]:
        if "context" in step:
            context = step["context"]
        elif "patch" in step:
            context = merge_patch(context, step["patch"])
        else:
            continue
        shown = {d.label: d.log().count("Контекст на экране") for d in displays}
        control(base, "context", context)
        for display in displays:
            wait_for(lambda: display.log().count("Контекст на экране") > shown[display.label], 30,
                     f"'{step['title']}' on the {display.label} display")
        name = SCREENS.get(step.get("title"))
        if not name:
            time.sleep(0.5)
            continue
        # Pictures arrive and the panels settle (the loyalty and payment
        # panels animate in) before the screen is taken.
        time.sleep(3.0)
        taken = time.time()
        for display in displays:
            folder = os.path.join(out, display.label)
            os.makedirs(folder, exist_ok=True)
            wait_for(lambda: complete_shot(display.shots, taken), 15, f"a screenshot of {display.label}")
            target = os.path.join(folder, name + ".png")
            shutil.copyfile(complete_shot(display.shots, taken), target)
            print(f"{display.label}: {name}: {target}", flush=True)


def complete_shot(folder, since):
    """The newest screenshot taken after `since` that a later one follows, so
    it is written completely."""
    shots = sorted((p for p in (os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".png"))
                    if os.path.getmtime(p) > since), key=os.path.getmtime)
    return shots[-2] if len(shots) >= 2 else None


def merge_patch(target, patch):
    """A JSON merge patch (RFC 7386), as the simulator applies the scenario's."""
    if not isinstance(patch, dict):
        return patch
    result = dict(target) if isinstance(target, dict) else {}
    for key, value in patch.items():
        if value is None:
            result.pop(key, None)
        else:
            result[key] = merge_patch(result.get(key), value)
    return result


def build_probe():
    """Builds bench/memory_probe.cpp into the build folder when it is missing or older."""
    source = os.path.join(ROOT, "bench", "memory_probe.cpp")
    target = os.path.join(BUILD, "bench", "memory_probe.so")
    if not os.path.exists(target) or os.path.getmtime(target) < os.path.getmtime(source):
        os.makedirs(os.path.dirname(target), exist_ok=True)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Quick", "Qt6Qml", "Qt6Gui"], check=True,
                               text=True, stdout=subprocess.PIPE).stdout.split()
        subprocess.run(["c++", "-std=c++20", "-O1", "-fPIC", "-shared", "-o", target, source, *flags], check=True)
    return target


def log_history_kb(log_path):
    """What the in-memory history holds: the last 1000 records, each kept as its
    message and its formatted line (UTF-16)."""
    lines = read(log_path).splitlines()[-1000:]
    return sum(2 * 2 * len(line) for line in lines) / 1024


def js_heap_after_gc(log_path):
    """The QML engine's heap after the last garbage collection the statistics report."""
    values = re.findall(r"Used memory after GC:\s*(\d+)", read(log_path))
    return int(values[-1]) if values else None


def soak(pid, minutes, speed, every, log_path, probe_file):
    samples = []
    t0 = time.time()
    cpu0 = cpu_seconds(pid)
    pass_seconds = 51  # one pass of the restaurant scenario at speed 1
    print(f"soak: {minutes} min at speed {speed:g} (about {minutes * 60 * speed / 3600:.1f} h of scenario, "
          f"{minutes * 60 * speed / pass_seconds:.0f} passes), a line every {every:g} s", flush=True)
    next_at = 0.0
    while True:
        now = time.time() - t0
        if now >= next_at:
            kb = rss_kb(pid)
            samples.append((now, kb))
            applied = read(log_path).count("Применяем app context")
            line = f"t {int(now):5d} s  scenario {now * speed / 3600:5.1f} h  RSS {kb / 1024:7.1f} MB  applied {applied}"
            if probe_file:
                probe = read(probe_file).splitlines()
                fields = dict(f.split("=") for f in probe[-1].split()[1:]) if probe else {}
                if fields:
                    line += (f"  heap {int(fields['heap_in_use']) / 2**20:6.1f} MB"
                             f"  arena {int(fields['arena']) / 2**20:6.1f} MB  fonts {fields['font_families']}")
                js = js_heap_after_gc(log_path)
                if js is not None:
                    line += f"  js {js / 2**20:5.1f} MB"
                line += f"  log history {log_history_kb(log_path) / 1024:4.1f} MB"
            print(line, flush=True)
            next_at += every
        if now >= minutes * 60:
            break
        time.sleep(min(1.0, max(0.05, next_at - now)))
    cpu = cpu_seconds(pid) - cpu0
    peak = rss_kb(pid, "VmHWM")
    half = next(kb for t, kb in samples if t >= samples[-1][0] / 2)
    end = samples[-1][1]
    print(f"soak {minutes} min at speed {speed:g}: display CPU {cpu:.1f} s ({100 * cpu / (minutes * 60):.1f} % of one core), "
          f"peak RSS {peak / 1024:.1f} MB, RSS at start {samples[0][1] / 1024:.1f} MB, at half {half / 1024:.1f} MB, "
          f"at end {end / 1024:.1f} MB; growth over the second half {(end - half) / 1024:+.1f} MB")
    # RSS swings by several MB with the scenario's step (an idle slide's pictures
    # come and go), so two single samples can differ by a swing alone: the
    # straight line fitted through every sample of the second half says more.
    second = [(t, kb) for t, kb in samples if t >= samples[-1][0] / 2]
    if len(second) >= 3:
        mt = sum(t for t, _ in second) / len(second)
        mk = sum(kb for _, kb in second) / len(second)
        slope = sum((t - mt) * (kb - mk) for t, kb in second) / sum((t - mt) ** 2 for t, _ in second)
        print(f"fitted growth over the second half {slope * (second[-1][0] - second[0][0]) / 1024:+.1f} MB "
              f"({slope * 3600 / 1024:+.1f} MB an hour, {len(second)} samples)")


if __name__ == "__main__":
    main()
