"""The capture simulator as a child process of a bench script.

  from simulator_process import Simulator
  with Simulator(build, ["--source", "bvh:/usr/share/assimp/models/BVH/01_01.bvh"]) as sim:
      ... sim.address ...   # "127.0.0.1:PORT", once it listens

The simulator prints what it made of its source (a BVH file's bone match, its
notes) before it listens, so the address is read from the first line that says
"listening on", however many come before it. Everything it prints after that
(the --stats lines) is read on a thread as it comes, so a chatty simulator
never stalls on a full pipe; pass on_line to see those lines.
"""
import os
import re
import subprocess
import threading

LISTENING = re.compile(r"listening on ([0-9.]+):(\d+)")


class SimulatorError(RuntimeError):
    """The simulator ended, or never said where it listens."""


def simulator_binary(build):
    return os.path.join(build, "bin", "orvinta-capture-sim")


class Simulator:
    def __init__(self, build, args=(), port=0, cpus=None, on_line=None):
        """Starts the simulator on port (0: one the system picks) with args,
        pinned to the CPU list cpus (taskset -c) when given, and waits until
        it listens. Raises SimulatorError with what it printed if it ends first."""
        cmd = [simulator_binary(build), "--port", str(port)] + list(args)
        if cpus:
            cmd = ["taskset", "-c", cpus] + cmd  # taskset execs, so the pid stays the simulator's
        self.command = cmd
        self.report = []  # what it printed before it listened
        self.process = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        match = None
        for line in self.process.stdout:
            match = LISTENING.search(line)
            if match:
                break
            self.report.append(line.rstrip("\n"))
        if not match:
            self.process.wait()
            raise SimulatorError("the simulator did not start (exit %s): %s"
                                 % (self.process.returncode, "\n".join(self.report) or "no output"))
        self.host, self.port = match.group(1), int(match.group(2))
        self.address = "%s:%d" % (self.host, self.port)
        self._on_line = on_line
        self._reader = threading.Thread(target=self._read_rest, daemon=True)
        self._reader.start()

    def _read_rest(self):
        for line in self.process.stdout:
            if self._on_line:
                self._on_line(line.rstrip("\n"))

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def kill(self):
        """Ends it at once (SIGKILL), as a crashed server ends."""
        self.process.kill()
        self._finish()

    def stop(self):
        """Ends it as Ctrl-C does: it closes its clients and a recording whole."""
        if self.running():
            self.process.terminate()
        self._finish()

    def _finish(self):
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._reader.join(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


def start_or_exit(build, args=(), **kwargs):
    """A Simulator, or the script ends with the simulator's own words."""
    try:
        return Simulator(build, args, **kwargs)
    except SimulatorError as error:
        raise SystemExit(str(error))
