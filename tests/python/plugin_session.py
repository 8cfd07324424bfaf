"""The plug-in folder in a plain Python, as a user tries it with the stand-in:
load it, open the panel, connect to the capture-server simulator, preview,
stop and disconnect. Exits non-zero with the reason when a step fails.

  python plugin_session.py --plugin-dir DIR --standin-dir DIR --simulator EXE
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

LAYOUT = "OrvintaMoCap.ui"
DEFAULT_SERVER = "127.0.0.1:8765"


def fail(message):
    print("plugin_session: " + message, file=sys.stderr)
    sys.exit(1)


def start_simulator(exe):
    sim = subprocess.Popen([exe, "--host", "127.0.0.1", "--port", "0"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           universal_newlines=True)
    line = sim.stdout.readline()
    found = re.match(r"listening on 127\.0\.0\.1:(\d+)$", line.strip())
    if not found:
        sim.kill()
        fail("the simulator did not start: " + line)
    return sim, int(found.group(1))


def plugin_copy(plugin_dir, port, scratch):
    """The plug-in folder with the layout's server field set to the simulator."""
    folder = os.path.join(scratch, "OrvintaMoCap")
    shutil.copytree(plugin_dir, folder)
    layout = os.path.join(folder, LAYOUT)
    with open(layout, encoding="utf-8") as f:
        text = f.read()
    if DEFAULT_SERVER not in text:
        fail(LAYOUT + " has no server field reading " + DEFAULT_SERVER)
    with open(layout, "w", encoding="utf-8") as f:
        f.write(text.replace(DEFAULT_SERVER, "127.0.0.1:%d" % port))
    return folder


def wait_for(rlpy, what, holds, seconds=60):
    deadline = time.monotonic() + seconds
    while not holds():
        if time.monotonic() > deadline:
            fail("timed out waiting until " + what)
        rlpy.standin.process_events(20)


def session(plugin_dir, standin_dir, port):
    sys.path[:0] = [standin_dir, plugin_dir]
    import RLPy
    import main

    main.initialize_plugin()
    import OrvintaMoCap as bridge
    bridge.show_dialog()

    bridge.do_connect()
    wait_for(RLPy, "connected", lambda: bridge.connected)

    bridge.trigger_mocap()
    if RLPy.standin.mocap_state() != "preview":
        fail("start did not preview, mocap state " + RLPy.standin.mocap_state())
    wait_for(RLPy, "both devices have frames",
             lambda: RLPy.standin.body_frames_received() >= 30
             and RLPy.standin.face_frames_received() >= 30)
    body, face = RLPy.standin.body_frames_received(), RLPy.standin.face_frames_received()

    bridge.trigger_mocap()
    if RLPy.standin.mocap_state() != "idle" or bridge.do_mocap:
        fail("the second start did not stop the preview")
    bridge.do_connect()
    wait_for(RLPy, "disconnected", lambda: not bridge.connected)
    return body, face


def main_():
    parser = argparse.ArgumentParser()
    for option in ("--plugin-dir", "--standin-dir", "--simulator"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    sim, port = start_simulator(args.simulator)
    try:
        with tempfile.TemporaryDirectory() as scratch:
            # The plug-in's kept set-up goes here, never to the user's own.
            os.environ["XDG_CONFIG_HOME"] = os.path.join(scratch, "config")
            folder = plugin_copy(args.plugin_dir, port, scratch)
            body, face = session(folder, os.path.abspath(args.standin_dir), port)
    finally:
        sim.terminate()
        sim.wait(10)
    print("python %s: plug-in loaded, connected to 127.0.0.1:%d, preview gave %d body and "
          "%d face frames, stopped and disconnected" % (sys.version.split()[0], port, body, face))


if __name__ == "__main__":
    main_()
