#!/usr/bin/env python3
"""Kills the capture simulator in the middle of a preview in the headless
orvinta-host, starts it again on the same port a moment later, and prints how
long the avatar stood still: the host's longest wait between applied body
frames, and how much of it came after the server was back. With --disconnect
the script's user disconnects instead, and the simulator's clients show that
nothing connected again.

  bench/reconnect_session.py                        # killed after 2 s of preview, back 1 s later
  bench/reconnect_session.py --down 4 --screenshot-at 3.5 --screenshot out/reconnecting.png
  bench/reconnect_session.py --record               # the take ends with the link, never restarts
  bench/reconnect_session.py --disconnect
  bench/reconnect_session.py --record --close-panel  # the panel closed when the link goes
  bench/reconnect_session.py --no-kill --sim-args "--fault-bom 1" --screenshot-at 2 --preview 3
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

from simulator_process import start_or_exit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build-dev"), help="build tree (default: build-dev/)")
    p.add_argument("--kill-after", type=float, default=2.0, help="seconds of preview before the kill (default 2)")
    p.add_argument("--down", type=float, default=1.0, help="seconds the server stays away (default 1)")
    p.add_argument("--preview", type=float, default=12.0, help="seconds the script previews in all (default 12)")
    p.add_argument("--record", action="store_true", help="record instead of preview")
    p.add_argument("--disconnect", action="store_true",
                   help="the user disconnects after --kill-after seconds; the server stays")
    p.add_argument("--close-panel", action="store_true",
                   help="the user closes the panel 1 s into the capture; it is opened again at the end")
    p.add_argument("--no-kill", action="store_true",
                   help="the server stays (with --sim-args '--fault-bom 1': every line dropped)")
    p.add_argument("--screenshot-at", type=float, help="seconds after the capture starts")
    p.add_argument("--screenshot", default="reconnect.png", help="PNG of --screenshot-at")
    p.add_argument("--sim-args", default="", help="more simulator options, e.g. '--fault-bom 1'")
    return p.parse_args()


def start_simulator(args, port):
    clients = []
    def count_clients(stat):
        found = re.search(r"clients=(\d+)", stat)
        if found:
            clients.append((time.monotonic(), int(found.group(1))))
    sim = start_or_exit(args.build, ["--stats"] + args.sim_args.split(), port=port,
                        on_line=count_clients)
    return sim, sim.port, clients


def host_script(args, address):
    verb = "record" if args.record else "preview"
    if args.close_panel:
        shot = "screenshot %s; " % os.path.abspath(args.screenshot) if args.screenshot_at is not None else ""
        return "menu; connect %s; %s 1; close-panel; wait %g; menu; %squit" % (
            address, verb, max(args.preview - 1, 0), shot)
    if args.screenshot_at is None:
        return "menu; connect %s; %s %g; quit" % (address, verb, args.preview)
    rest = max(args.preview - args.screenshot_at, 0)
    return "menu; connect %s; %s %g; screenshot %s; wait %g; quit" % (
        address, verb, args.screenshot_at, os.path.abspath(args.screenshot), rest)


def main():
    args = parse_args()
    sim, port, clients = start_simulator(args, 0)
    address = "127.0.0.1:%d" % port
    takes = tempfile.mkdtemp(prefix="orvinta-reconnect-takes-")
    script = host_script(args, address)
    if args.disconnect:
        script = "menu; connect %s; preview %g; disconnect; wait %g; quit" % (
            address, args.kill_after, args.preview)
    # The plug-in's kept set-up goes beside the takes, never to the user's own.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(takes, "config"))
    host = subprocess.Popen(
        [os.path.join(args.build, "bin", "orvinta-host"), "--headless", "--measure",
         "--plugin-dir", os.path.join(args.build, "plugin", "OrvintaMoCap"),
         "--takes-dir", takes, "--script", script],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    output = []
    started = threading.Event()
    def read_host():
        for line in host.stdout:
            output.append(line.rstrip("\n"))
            if re.search(r"script: (preview|record)", line):
                started.set()
    reader = threading.Thread(target=read_host, daemon=True)
    reader.start()
    if not started.wait(60):
        host.kill()
        sys.exit("the capture never started:\n" + "\n".join(output))
    t0 = time.monotonic()
    if args.disconnect or args.no_kill:
        host.wait()
    else:
        time.sleep(args.kill_after)
        sim.kill()
        killed = time.monotonic()
        time.sleep(args.down)
        sim, _, clients = start_simulator(args, port)
        back = time.monotonic()
        print("simulator killed %.2f s into the capture, back on port %d %.2f s later"
              % (killed - t0, port, back - killed))
        host.wait()
    reader.join(5)
    sim.stop()
    if args.disconnect:
        connected_after = [c for t, c in clients if t > t0 + args.kill_after + 1 and c > 0]
        print("user disconnected %.1f s into the preview; simulator seconds with a client after it: %d"
              % (args.kill_after, len(connected_after)))
    figures = [line for line in output
               if re.search(r"device:|longest wait|take|script|ended with|Capture", line)]
    print("\n".join(figures))
    gap = next((float(m.group(1)) for m in (re.search(r"longest wait between applied frames: body ([0-9.]+) s", l)
                                             for l in output) if m), None)
    if gap is not None and not (args.disconnect or args.record or args.no_kill):
        print("avatar still for %.2f s; frames applied again %.2f s after the server was back"
              % (gap, gap - args.down))
    return host.returncode or 0


if __name__ == "__main__":
    sys.exit(main())
