#!/usr/bin/env python3
"""Runs orvinta-host headless against the capture simulator and prints the
host process's CPU share and RSS over the run, then the host's own figures:
viewport paint times, link counts and the longest event-loop stall.

  bench/host_session.py --seconds 1800                # 120 body + 60 face fps
  bench/host_session.py --full-speed --frames 1000000  # 10^6 frames in all, as fast as read
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from simulator_process import start_or_exit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build-dev"), help="build tree (default: build-dev/)")
    p.add_argument("--seconds", type=float, default=120, help="preview length (default 120)")
    p.add_argument("--body-rate", type=float, default=120)
    p.add_argument("--face-rate", type=float, default=60)
    p.add_argument("--full-speed", action="store_true", help="the simulator writes as fast as read")
    p.add_argument("--frames", type=int, default=0,
                   help="frames in all (body and face together) that the simulator sends, then closes")
    p.add_argument("--every", type=float, default=10, help="seconds between samples (default 10)")
    p.add_argument("--source", default="builtin", help="simulator source (default builtin)")
    p.add_argument("--host-cpus", help="CPU list the host runs on (taskset -c), e.g. 2,3")
    p.add_argument("--sim-cpus", help="CPU list the simulator runs on (taskset -c), e.g. 4")
    return p.parse_args()


def pinned(cmd, cpus):
    # taskset execs the program, so the child's pid stays the program's.
    return ["taskset", "-c", cpus] + cmd if cpus else cmd


def start_simulator(args):
    sim_args = ["--source", args.source]
    if args.full_speed:
        sim_args.append("--full-speed")
    else:
        sim_args += ["--body-rate", str(args.body_rate), "--face-rate", str(args.face_rate)]
    if args.frames:
        sim_args += ["--frames", str(args.frames)]
    return start_or_exit(args.build, sim_args, cpus=args.sim_cpus)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    args = parse_args()
    sim = start_simulator(args)
    address = sim.address
    takes = tempfile.mkdtemp(prefix="orvinta-bench-takes-")
    seconds = args.seconds if not args.frames else 10 ** 6
    script = "menu; connect %s; preview %g; quit" % (address, seconds)
    # The plug-in's kept set-up goes beside the takes, never to the user's own.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(takes, "config"))
    host = subprocess.Popen(
        pinned([os.path.join(args.build, "bin", "orvinta-host"), "--headless", "--measure",
                "--plugin-dir", os.path.join(args.build, "plugin", "OrvintaMoCap"),
                "--takes-dir", takes, "--script", script], args.host_cpus),
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    mode = "full speed" if args.full_speed else "%g body + %g face fps" % (args.body_rate, args.face_rate)
    print("host pid %d, simulator at %s, %s, build %s" % (host.pid, address, mode, args.build),
          flush=True)
    print("%8s %10s %9s" % ("t (s)", "CPU (%)", "RSS (MB)"), flush=True)
    began = time.monotonic()
    last_t, last_cpu = began, cpu_seconds(host.pid)
    samples = []
    while host.poll() is None:
        time.sleep(args.every)
        if host.poll() is not None:
            break
        # The simulator is done when it sent every frame: end the session.
        if args.frames and not sim.running():
            host.send_signal(signal.SIGTERM)
            break
        now, cpu = time.monotonic(), cpu_seconds(host.pid)
        share = 100.0 * (cpu - last_cpu) / (now - last_t)
        last_t, last_cpu = now, cpu
        samples.append((now - began, share, rss_mb(host.pid)))
        print("%8.0f %10.1f %9.1f" % samples[-1], flush=True)
    output = host.communicate()[0]
    sim.stop()
    figures = [line for line in output.splitlines()
               if re.search(r"viewport:|link:|stall|device:|script|signal", line)]
    print("\n".join(figures))
    after_minute = [s for s in samples if s[0] >= 60]
    if samples:
        print("start: CPU %.1f %%, RSS %.1f MB; end: CPU %.1f %%, RSS %.1f MB"
              % (samples[0][1], samples[0][2], samples[-1][1], samples[-1][2]))
    if after_minute:
        base = after_minute[0][2]
        drift = max(abs(s[2] - base) for s in after_minute)
        print("RSS after the first minute %.1f MB, largest change since %.1f MB" % (base, drift))
        print("mean CPU after the first minute %.1f %%"
              % (sum(s[1] for s in after_minute) / len(after_minute)))
    return host.returncode if host.returncode not in (None, 128 + signal.SIGTERM) else 0


if __name__ == "__main__":
    sys.exit(main())
