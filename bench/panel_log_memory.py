#!/usr/bin/env python3
"""Connects the plug-in to a server and disconnects again, many times over, in a
plain Python with the stand-in RLPy, and prints the process's RSS before and
after: each cycle logs four lines in the panel, so a log that kept every line
would grow by megabytes.

  bench/panel_log_memory.py --cycles 30000
  bench/panel_log_memory.py --plugin-dir other/plugin/OrvintaMoCap
"""
import argparse
import os
import selectors
import shutil
import socket
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SERVER = "127.0.0.1:8765"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build-dev"), help="build tree (default: build-dev/)")
    p.add_argument("--plugin-dir", help="plug-in folder (default: the build tree's)")
    p.add_argument("--cycles", type=int, default=30000)
    p.add_argument("--warm-up", type=int, default=200, help="cycles before the first figure")
    return p.parse_args()


def rss_mb():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def holding_server():
    """A listening socket that keeps every connection until its peer closes it.
    Returns its port."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    listener.setblocking(False)
    watch = selectors.DefaultSelector()
    watch.register(listener, selectors.EVENT_READ)

    def serve():
        while True:
            for key, _ in watch.select():
                if key.fileobj is listener:
                    peer, _ = listener.accept()
                    watch.register(peer, selectors.EVENT_READ)
                elif not key.fileobj.recv(4096):
                    watch.unregister(key.fileobj)
                    key.fileobj.close()

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1]


def plugin_copy(plugin_dir, port):
    folder = os.path.join(tempfile.mkdtemp(prefix="orvinta-log-bench-"), "OrvintaMoCap")
    shutil.copytree(plugin_dir, folder)
    layout = os.path.join(folder, "OrvintaMoCap.ui")
    with open(layout, encoding="utf-8") as f:
        text = f.read()
    with open(layout, "w", encoding="utf-8") as f:
        f.write(text.replace(DEFAULT_SERVER, "127.0.0.1:%d" % port))
    return folder


def main():
    args = parse_args()
    port = holding_server()
    plugin = plugin_copy(args.plugin_dir or os.path.join(args.build, "plugin", "OrvintaMoCap"), port)
    sys.path[:0] = [os.path.join(args.build, "standin", "python"), plugin]
    # The plug-in's kept set-up goes beside its copy, never to the user's own.
    os.environ["XDG_CONFIG_HOME"] = os.path.join(os.path.dirname(plugin), "config")
    import RLPy
    import main as entry

    RLPy.standin.set_journal_enabled(False)  # as in the host application
    entry.initialize_plugin()
    import OrvintaMoCap as bridge
    bridge.show_dialog()

    def cycle():
        # Connect, then the user's Disconnect: the panel logs the attempt, the
        # link's two changes and the disconnection.
        bridge.do_connect()
        while not bridge.connected:
            RLPy.standin.process_events(1)
        bridge.do_connect()
        while bridge.connected or RLPy.standin.link()["state"] != "down":
            RLPy.standin.process_events(1)

    for _ in range(args.warm_up):
        cycle()
    before = rss_mb()
    started = time.monotonic()
    for _ in range(args.cycles):
        cycle()
    after = rss_mb()
    print("%d connect/close cycles in %.1f s: RSS %.1f MB before, %.1f MB after (%+.1f MB)" % (
        args.cycles, time.monotonic() - started, before, after, after - before))


if __name__ == "__main__":
    main()
