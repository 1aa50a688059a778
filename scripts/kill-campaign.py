#!/usr/bin/env python3
"""Kills the running program at random moments while it changes colours, and checks that
the original gamma ramps survive.

On a private Xorg (tests/platform/x11/xorg-fixture.sh), every output first gets an original
ramp that is not the identity. Then, over and over: the program runs with its panel shown,
random clicks move random colour sliders of random displays, and after a random pause the
program is killed with SIGKILL and started again. Every `--every` kills it quits cleanly
instead (SIGTERM) and every output must show its original ramp again, byte for byte.

    scripts/kill-campaign.py build/quorvel [--kills 100] [--every 20] [--seed N]

Needs root (for Xorg), xdotool and the fixture's packages (scripts/install-deps.sh).
Prints one line per checkpoint and a summary; exits 1 when an original was lost.
"""

import argparse
import ctypes
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "tests", "platform", "x11", "xorg-fixture.sh")

# Where the sliders and the display thumbnails sit in the panel, from its top-left corner
# (brightness, colour temperature, tint, contrast, gamma, gain); the track is 172 px wide.
SLIDER_X, SLIDER_WIDTH = 84, 172
SLIDER_YS = [348, 380, 406, 438, 490, 516]
THUMB_XS, THUMB_Y = [80, 176, 272], 114


class Gamma(ctypes.Structure):
    _fields_ = [("size", ctypes.c_int), ("red", ctypes.POINTER(ctypes.c_ushort)),
                ("green", ctypes.POINTER(ctypes.c_ushort)), ("blue", ctypes.POINTER(ctypes.c_ushort))]


class Resources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.POINTER(ctypes.c_ulong))]


class Ramps:
    """Reads and writes CRTC gamma ramps through libXrandr."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.rr = ctypes.CDLL("libXrandr.so.2")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.rr.XRRGetScreenResourcesCurrent.restype = ctypes.POINTER(Resources)
        self.rr.XRRGetScreenResourcesCurrent.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.rr.XRRGetCrtcGamma.restype = ctypes.POINTER(Gamma)
        self.rr.XRRGetCrtcGamma.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.rr.XRRGetCrtcGammaSize.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.rr.XRRAllocGamma.restype = ctypes.POINTER(Gamma)
        self.rr.XRRSetCrtcGamma.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Gamma)]
        self.rr.XRRFreeGamma.argtypes = [ctypes.POINTER(Gamma)]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit("cannot open " + display)
        res = self.rr.XRRGetScreenResourcesCurrent(self.dpy, self.x.XDefaultRootWindow(self.dpy)).contents
        self.crtcs = [res.crtcs[i] for i in range(res.ncrtc)
                      if self.rr.XRRGetCrtcGammaSize(self.dpy, res.crtcs[i]) > 0]

    def read(self, crtc):
        g = self.rr.XRRGetCrtcGamma(self.dpy, crtc)
        n = g.contents.size
        out = tuple(tuple(getattr(g.contents, c)[i] for i in range(n)) for c in ("red", "green", "blue"))
        self.rr.XRRFreeGamma(g)
        return out

    def write(self, crtc, ramp):
        n = len(ramp[0])
        g = self.rr.XRRAllocGamma(n)
        for c, table in zip(("red", "green", "blue"), ramp):
            for i, v in enumerate(table):
                getattr(g.contents, c)[i] = v
        self.rr.XRRSetCrtcGamma(self.dpy, crtc, g)
        self.rr.XRRFreeGamma(g)
        self.x.XSync(self.dpy, 0)

    def all(self):
        return {c: self.read(c) for c in self.crtcs}


def bent(n, exponent):
    table = [round(65535 * (i / (n - 1)) ** exponent) for i in range(n)]
    return (tuple(table), tuple(table), tuple(round(v * 0.9) for v in table))


def panel_of(pid, env, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                               capture_output=True, text=True).stdout.split()
        for window in found:
            shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                                   capture_output=True, text=True).stdout
            geo = dict(line.split("=", 1) for line in shell.split() if "=" in line)
            if int(geo.get("HEIGHT", 0)) > 600:
                return int(geo["X"]), int(geo["Y"])
        time.sleep(0.05)
    return None


def start(binary, env, folder):
    """The program with its panel shown (a second start asks for it); (process, corner)."""
    socket = os.path.join(folder, "quorvel.socket")
    if os.path.exists(socket):
        os.remove(socket)  # a killed copy's; only a new one says the program listens
    program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.time() + 20
    while not os.path.exists(socket) and program.poll() is None and time.time() < end:
        time.sleep(0.01)
    second = subprocess.run([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    corner = panel_of(program.pid, env) if second.returncode == 0 else None
    if corner is None:
        program.kill()
        sys.exit("the program did not show its panel")
    return program, corner


def click(env, x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=env, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--kills", type=int, default=100)
    parser.add_argument("--every", type=int, default=20)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()
    rng = random.Random(args.seed)
    print(f"seed {args.seed}", flush=True)

    work = tempfile.mkdtemp(prefix="quorvel-campaign-")
    state = os.path.join(work, "state")
    subprocess.run([FIXTURE, "start", state, os.path.join(work, "server")], check=True)
    try:
        display = dict(line.split("=", 1) for line in open(state).read().split())["DISPLAY"].strip("'")
        folder = os.path.join(work, "home")
        os.makedirs(folder, mode=0o700)
        env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=folder, XDG_RUNTIME_DIR=folder,
                   QUORVEL_PLATFORM="x11", QT_QPA_PLATFORM="xcb")
        ramps = Ramps(display)
        originals = {}
        for k, crtc in enumerate(ramps.crtcs):
            originals[crtc] = bent(len(ramps.read(crtc)[0]), 1.1 + 0.15 * k)
            ramps.write(crtc, originals[crtc])

        kills = checkpoints = lost = adjusted = 0
        program, corner = start(args.binary, env, folder)
        while kills < args.kills:
            for _ in range(rng.randint(1, 4)):
                if rng.random() < 0.3:
                    click(env, corner[0] + rng.choice(THUMB_XS), corner[1] + THUMB_Y)
                click(env, corner[0] + SLIDER_X + rng.randint(0, SLIDER_WIDTH), corner[1] + rng.choice(SLIDER_YS))
                time.sleep(rng.uniform(0, 0.4))
            time.sleep(rng.uniform(0, 1.5))
            program.send_signal(signal.SIGKILL)
            program.wait()
            kills += 1
            now = ramps.all()
            adjusted += any(now[c] != originals[c] for c in ramps.crtcs)
            if kills % args.every == 0:
                # A clean start and quit: every original must be back.
                program, corner = start(args.binary, env, folder)
                program.send_signal(signal.SIGTERM)
                program.wait(timeout=30)
                now = ramps.all()
                bad = [c for c in ramps.crtcs if now[c] != originals[c]]
                checkpoints += 1
                lost += len(bad)
                print(f"checkpoint {checkpoints} after {kills} kills: "
                      f"{len(bad)} of {len(ramps.crtcs)} originals lost", flush=True)
                for c in bad:
                    worst = max(abs(a - b) for t, u in zip(now[c], originals[c]) for a, b in zip(t, u))
                    print(f"  CRTC {c}: off by up to {worst}", flush=True)
                    ramps.write(c, originals[c])
            program, corner = start(args.binary, env, folder)
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=30)
        print(f"{kills} kills ({adjusted} of them leaving adjusted ramps), {checkpoints} checkpoints, "
              f"{lost} originals lost", flush=True)
        return 1 if lost else 0
    finally:
        subprocess.run([FIXTURE, "stop", state])


if __name__ == "__main__":
    sys.exit(main())
