#!/usr/bin/env python3
"""A seeded chaos run: the plug-in in a plain Python with the stand-in RLPy,
played by a random user while the capture server comes and goes, freezes and
the host refuses the plug-in's calls one by one. After every event-loop turn
the panel, the plug-in and the host's mocap state must agree, and every take
must be whole. Each seed is repeatable: its report lists the actions, the
calls refused, the takes and every problem with the time it was seen.

  bench/chaos_run.py --seeds 1-10 --seconds 300 --jobs 4       # table of seeds
  bench/chaos_run.py --seed 7 --seconds 300 --verbose          # one seed, its events
  bench/chaos_run.py --build build-asan --seeds 1-3 --jobs 3   # under ASan

The server the plug-in connects to is a small proxy in this process in front
of the simulator: it goes away at a line's end, in the middle of a line or
with a reset, refuses connections while away, and the simulator itself is
sometimes killed and started again, or frozen with SIGSTOP.
"""
import argparse
import html
import json
import os
import random
import re
import selectors
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REFUSAL = "chaos: the host refused"
ACTION = "body_mocap_action"
LOCKED = ["qtFacecapBtn", "qtAvatarPartComboBox", "qtAvatarsComboBox", "qtPreviewRdo", "qtRecordRdo"]
PARTS = ["qtBrowsBtn", "qtEyesBtn", "qtNoseBtn", "qtMouthBtn", "qtJawBtn"]
STRENGTHS = ["brow_strength", "eye_strength", "nose_strength", "mouth_strength", "jaw_strength"]
COLOURS = {"#2e9d3a": "green", "#e0a000": "amber", "#d03030": "red", "#8a8a8a": "grey"}
LIGHT = {"down": {"grey"}, "failed": {"red"}, "connecting": {"amber"}, "reconnecting": {"amber"},
         "up": {"green", "amber"}}
# The status line is redrawn four times a second, not on each change.
STATUS_GRACE_S = 0.6
# The retries' longest wait (5 s) and a connect attempt's (2 s here), with room.
RETRY_SILENCE_S = 9.0


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build-dev"), help="build tree (default build-dev/)")
    p.add_argument("--seed", type=int, help="run this one seed in this process")
    p.add_argument("--seeds", default="1-4", help="seeds for a table, e.g. 1-10 or 3,5,8 (default 1-4)")
    p.add_argument("--jobs", type=int, default=4, help="seeds at once (default 4)")
    p.add_argument("--seconds", type=float, default=300, help="length of each seed's run (default 300)")
    p.add_argument("--out", default=os.path.join(ROOT, "out", "chaos"), help="report folder (default out/chaos)")
    p.add_argument("--verbose", action="store_true", help="print each event as it happens")
    return p.parse_args()


def seed_list(text):
    seeds = []
    for piece in text.split(","):
        first, _, last = piece.partition("-")
        seeds += range(int(first), int(last or first) + 1)
    return seeds


# ---------------------------------------------------------------- the server

class Simulator:
    """The capture-server simulator on a fixed port, started again at will."""

    def __init__(self, exe, rng):
        self.exe, self.rng, self.proc, self.port, self.frozen = exe, rng, None, 0, False

    def start(self):
        cmd = [self.exe, "--host", "127.0.0.1", "--port", str(self.port), "--body-rate", "60",
               "--face-rate", "60", "--fault-split", "0.2", "--seed", str(self.rng.randrange(1 << 30))]
        for _ in range(50):
            self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                         universal_newlines=True)
            line = self.proc.stdout.readline()
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
            if found:
                self.port = int(found.group(1))
                self.proc.stdout.close()
                return
            self.proc.wait()
            time.sleep(0.1)  # the port is still held by the last one
        raise SystemExit("the simulator did not start: " + line)

    def kill(self):
        if self.proc:
            self.thaw()
            self.proc.kill()
            self.proc.wait()
            self.proc = None

    def freeze(self):
        if self.proc and not self.frozen:
            self.proc.send_signal(signal.SIGSTOP)
            self.frozen = True

    def thaw(self):
        if self.proc and self.frozen:
            self.proc.send_signal(signal.SIGCONT)
            self.frozen = False


class Proxy:
    """What the plug-in sees as the server: forwards the simulator's lines and
    goes away at a line's end, mid-line or with a reset."""

    def __init__(self, upstream_port):
        self.upstream_port = upstream_port
        self.sel = selectors.DefaultSelector()
        self.listener, self.port, self.pairs = None, 0, []
        self.listen()

    def listen(self):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", self.port))
        s.listen(8)
        s.setblocking(False)
        self.port = s.getsockname()[1]
        self.listener = s
        self.sel.register(s, selectors.EVENT_READ, None)

    @property
    def listening(self):
        return self.listener is not None

    def go_away(self, how):
        """how: "line" (after the last whole line), "mid" (inside a line), "reset"."""
        if self.listener:
            self.sel.unregister(self.listener)
            self.listener.close()
            self.listener = None
        for pair in list(self.pairs):
            self.end_pair(pair, how)

    def end_pair(self, pair, how):
        client, upstream, pending = pair
        try:
            if how == "reset":
                client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            else:
                cut = pending.rfind(b"\n") + 1
                if how == "mid":
                    # A piece of the next line, never a whole one.
                    end = pending.find(b"\n", cut)
                    cut = cut + max(1, (end - cut if end > cut else 40) // 2)
                client.setblocking(True)
                client.settimeout(0.5)
                client.sendall(bytes(pending[:cut]))
        except OSError:
            pass
        for s in (client, upstream):
            try:
                self.sel.unregister(s)
            except (KeyError, ValueError):
                pass
            s.close()
        self.pairs.remove(pair)

    def accept(self):
        try:
            client, _ = self.listener.accept()
        except OSError:
            return
        upstream = socket.socket()
        try:
            upstream.connect(("127.0.0.1", self.upstream_port))
        except OSError:
            client.close()  # no simulator behind: the link closes at once
            return
        client.setblocking(False)
        upstream.setblocking(False)
        pair = [client, upstream, bytearray()]
        self.pairs.append(pair)
        self.sel.register(upstream, selectors.EVENT_READ, pair)
        self.sel.register(client, selectors.EVENT_READ, pair)

    def pump(self):
        for key, _ in self.sel.select(0):
            if key.data is None:
                self.accept()
                continue
            pair = key.data
            if pair not in self.pairs:
                continue
            client, upstream, pending = pair
            try:
                data = key.fileobj.recv(65536)
            except OSError:
                data = b""
            if key.fileobj is client:
                if not data:
                    self.end_pair(pair, "line")
                continue
            if not data:  # the simulator went away: so does the link, as it is
                self.end_pair(pair, "line")
                continue
            if len(pending) < (1 << 20):
                pending += data
        for pair in list(self.pairs):
            client, _, pending = pair
            if not pending:
                continue
            try:
                sent = client.send(pending)
                del pending[:sent]
            except BlockingIOError:
                pass
            except OSError:
                self.end_pair(pair, "line")

    def close(self):
        self.go_away("line")


# ---------------------------------------------------------------- the session

class Session:
    def __init__(self, args, seed):
        self.args, self.seed = args, seed
        self.rng = random.Random(seed)
        self.began = time.monotonic()
        self.actions, self.refused, self.problems, self.takes = [], {}, [], []
        self.server_events = []
        self.longest_turn = 0.0
        self.stderr_seen = []
        self.status_wrong_since = None
        self.turns = 0
        self.refuse_budget = {}  # call -> count left, -1 every one
        self.recording = None    # the take being recorded, as the journal shows it
        self.call_names = []
        self.capture_began, self.capture_length, self.was_capturing = 0.0, 5.0, False
        self.clear_at = None
        self.server_up_since = 0.0  # the server as the plug-in can reach it, since when
        self.attempt_seen = (None, 0.0, 0.0)
        self.link_differed = False

    # -- reporting
    def now(self):
        return time.monotonic() - self.began

    def log(self, kind, text):
        entry = {"t": round(self.now(), 3), "kind": kind, "what": text, "state": self.summary()}
        if kind == "problem":
            self.problems.append(entry)
        elif kind == "server":
            self.server_events.append(entry)
        else:
            self.actions.append(entry)
        if self.args.verbose or kind == "problem":
            print("seed %d %8.3f %-7s %s  [%s]" % (self.seed, entry["t"], kind, text, entry["state"]),
                  flush=True)

    def summary(self):
        if "bridge" not in globals():
            return ""
        return "link %s, capture %s, host %s, panel %s" % (
            bridge.link_stats["state"], bridge.do_mocap, RLPy.standin.mocap_state(),
            "yes" if self.panel() else "none")

    def problem(self, text):
        # One entry while a disagreement lasts, with its length when it ends.
        self.log("problem", text)

    # -- set-up
    def load(self):
        build = self.args.build
        sys.path[:0] = [os.path.join(build, "standin", "python"),
                        os.path.join(build, "plugin", "OrvintaMoCap")]
        global RLPy, bridge
        import RLPy as rlpy_module
        RLPy = rlpy_module
        sys.stderr = Tee(sys.stderr, self.stderr_seen)
        import main
        RLPy.standin.set_journal_enabled(True)
        RLPy.standin.set_connect_timeout(2)
        main.initialize_plugin()
        import OrvintaMoCap as module
        bridge = module
        self.sim = Simulator(os.path.join(build, "bin", "orvinta-capture-sim"), self.rng)
        self.sim.start()
        self.proxy = Proxy(self.sim.port)
        self.address = "127.0.0.1:%d" % self.proxy.port

    def panel(self):
        """The panel a user can see and use: the last one built, if it shows."""
        root = self.built_panel()
        return root if root and RLPy.standin.shown(root) else None

    def built_panel(self):
        return bridge.ui.get("widget") if bridge.ui else None

    def widgets(self, built=False):
        root = self.built_panel() if built else self.panel()
        return (root, RLPy.standin.widgets(root)) if root else (None, {})

    # -- the run
    def run(self):
        self.load()
        next_action = 0.5
        next_server = self.now() + self.rng.uniform(10, 40)
        server_state = "up"
        while self.now() < self.args.seconds:
            t = self.now()
            if t >= next_server:
                server_state, wait = self.server_turn(server_state)
                next_server = self.now() + wait
            if t >= next_action:
                self.act()
                next_action = self.now() + self.rng.expovariate(1 / 1.2)
            start = time.monotonic()
            self.guarded("turn", lambda: RLPy.standin.process_events(10))
            self.proxy.pump()
            took = time.monotonic() - start
            self.longest_turn = max(self.longest_turn, took)
            if took > 1.0:
                self.problem("an event-loop turn took %.2f s" % took)
            self.turns += 1
            self.check()
            if self.args.verbose and self.turns % 500 == 0:
                stats = bridge.link_stats
                print("seed %d %8.3f link    %s attempt %d, host %s, proxy %s with %d client(s)" % (
                    self.seed, self.now(), stats["state"], stats["reconnect_attempt"],
                    RLPy.standin.link()["state"], "listening" if self.proxy.listening else "away",
                    len(self.proxy.pairs)), flush=True)
        self.finish()

    def finish(self):
        if bridge.do_mocap:
            self.click_or_call("qtStartBtn", bridge.trigger_mocap)
            RLPy.standin.process_events(50)
            self.scan_journal()
        RLPy.standin.clear_refusals()
        self.sim.kill()
        self.proxy.close()

    # -- the server's life
    def server_turn(self, state):
        rng = self.rng
        if state == "up":
            what = rng.choice(["line", "mid", "reset", "kill", "freeze"])
            if what == "freeze":
                self.sim.freeze()
                self.log("server", "frozen (SIGSTOP)")
                return "frozen", rng.uniform(5, 40)
            if what == "kill":
                self.sim.kill()
                self.log("server", "simulator killed")
            else:
                self.log("server", "goes away (%s)" % {"line": "at a line's end", "mid": "mid-line",
                                                       "reset": "with a reset"}[what])
            self.proxy.go_away("line" if what == "kill" else what)
            return "down", rng.uniform(0.2, 4)
        if state == "frozen":
            self.server_up_since = self.now()
            self.sim.thaw()
            self.log("server", "thawed")
            return "up", rng.uniform(10, 40)
        if not self.sim.proc:
            self.sim.start()
        self.proxy.listen()
        self.server_up_since = self.now()
        self.log("server", "back")
        return "up", rng.uniform(10, 40)

    # -- the user
    def act(self):
        rng = self.rng
        root, w = self.widgets()
        choices = self.action_weights(root)
        kind = weighted(rng, choices)
        if kind == "start":
            if w and w.get("qtRecordRdo", {}).get("enabled") and not bridge.do_mocap:
                mode = "qtRecordRdo" if rng.random() < 0.7 else "qtPreviewRdo"
                RLPy.standin.click(root, mode)
                self.log("action", "chooses " + mode)
            self.log("action", "clicks Start (%s)" % (w.get("qtStartBtn", {}).get("text") if w else "no panel"))
            self.click_or_call("qtStartBtn", bridge.trigger_mocap)
        elif kind == "connect":
            if root and w.get("qtConnectBtn", {}).get("text") == "Connect":
                RLPy.standin.set_text(root, "qtServerEdit", self.address)
            self.log("action", "clicks %s" % (w.get("qtConnectBtn", {}).get("text") if w else "Connect (no panel)"))
            self.click_or_call("qtConnectBtn", bridge.do_connect)
        elif kind == "reopen":
            self.log("action", "opens the panel from the menu")
            self.guarded("menu", lambda: RLPy.standin.trigger_action(ACTION))
        elif kind == "close":
            if root:
                self.log("action", "closes the panel")
                self.guarded("close", lambda: RLPy.standin.close_panel(root))
        elif kind in ("avatar", "part"):
            name = "qtAvatarsComboBox" if kind == "avatar" else "qtAvatarPartComboBox"
            box = w.get(name) if w else None
            if box and box["enabled"] and box["items"]:
                row = rng.randrange(len(box["items"]))
                self.log("action", "chooses %s row %d" % (name, row))
                self.guarded("select", lambda: RLPy.standin.select(root, name, row))
        elif kind in ("facecap", "facepart"):
            name = "qtFacecapBtn" if kind == "facecap" else rng.choice(PARTS)
            if w and w.get(name, {}).get("enabled"):
                self.log("action", "clicks " + name)
                self.guarded("click", lambda: RLPy.standin.click(root, name))
        elif kind == "refuse":
            self.refuse()
        elif kind == "clear":
            self.log("action", "the host takes every call again")
            RLPy.standin.clear_refusals()
            self.refuse_budget.clear()
        elif kind == "script":
            name, call = rng.choice([("do_connect", bridge.do_connect), ("trigger_mocap", bridge.trigger_mocap),
                                     ("show_dialog", bridge.show_dialog)])
            self.log("action", "a script calls " + name)
            self.call_from_python(name, call)
        self.scan_journal()

    def action_weights(self, root):
        """As a user would: connect when the link is down, reopen a closed
        panel, start when idle, stop a capture after a while."""
        held = bridge.connected or bridge.link_stats["state"] == "reconnecting"
        capturing_for = self.now() - self.capture_began if bridge.do_mocap else 0
        choices = [
            (1 if held else 5, "connect"), (6 if not root else 1.5, "reopen"), (1, "close"),
            (1.5, "avatar"), (1, "part"), (1, "facecap"), (1.5, "facepart"), (2.5, "refuse"),
            (0.7, "script"),
            (8 if (held and not bridge.do_mocap) or capturing_for > self.capture_length else 0.5, "start"),
        ]
        if self.refuse_budget:
            choices.append((1, "clear"))
        return choices

    def refuse(self):
        self.scan_journal()
        if not self.call_names:
            return
        # Each call in turn, from a shuffled order of the calls seen so far.
        call = self.call_names[self.turns % len(self.call_names)] if self.rng.random() < 0.3 \
            else self.rng.choice(self.call_names)
        times = self.rng.choice([1, 1, 1, 2, 3, 5, -1])
        RLPy.standin.refuse(call, "%s %s" % (REFUSAL, call), times)
        self.refuse_budget[call] = times
        if times < 0:
            self.clear_at = self.now() + self.rng.uniform(0.5, 6)
        self.log("action", "the host refuses %s %s" % (call, "every time" if times < 0 else "%d time(s)" % times))

    def click_or_call(self, widget, call):
        root = self.panel()
        if root and self.rng.random() < 0.85:
            self.guarded("click", lambda: RLPy.standin.click(root, widget))
        else:
            self.call_from_python(call.__name__, call)

    def call_from_python(self, name, call):
        try:
            call()
        except RuntimeError as error:
            if REFUSAL not in str(error):
                self.problem("%s raised %r" % (name, error))
        except Exception as error:  # noqa: BLE001 - anything else is a fault
            self.problem("%s raised %s: %s" % (name, type(error).__name__, error))

    def guarded(self, what, call):
        try:
            call()
        except Exception as error:  # noqa: BLE001
            self.problem("%s raised into the driver %s: %s" % (what, type(error).__name__, error))

    # -- the journal: calls refused, and what the devices were given while recording
    def scan_journal(self):
        entries = RLPy.standin.journal()
        RLPy.standin.clear_journal()
        for call, args in entries:
            if call not in self.call_names and "." in call:
                self.call_names.append(call)
            refused = self.consume_refusal(call)
            if refused:
                self.refused[call] = self.refused.get(call, 0) + 1
                continue
            self.follow_take(call, args)

    def consume_refusal(self, call):
        left = self.refuse_budget.get(call)
        if left is None:
            return False
        if left > 0:
            if left == 1:
                del self.refuse_budget[call]
            else:
                self.refuse_budget[call] = left - 1
        return True

    def follow_take(self, call, args):
        if call == "RIMocapManager.Start":
            self.end_take()
            if args and args[0] == "EMocapState_Record":
                body = RLPy.standin.body_device()
                self.recording = {"began": round(self.now(), 3), "avatar": body["avatar"] if body else None,
                                  "body": [], "face": [], "rebuilt": False,
                                  "full_body": bool(body) and body["settings"]["active_part"].endswith("FullBody"),
                                  "panel_avatar": self.panel_avatar()}
        elif call == "RIMocapManager.Stop":
            self.end_take()
        elif self.recording is not None:
            if call == "RIMocapManager.RemoveAllDevices":
                self.recording["rebuilt"] = True
            elif call == "RIBodyDevice.ProcessData" and not self.recording["rebuilt"]:
                self.recording["body"].append(list(args[1]))
            elif call == "RIFacialDevice.ProcessData" and not self.recording["rebuilt"]:
                self.recording["face"].append(list(args[1]))

    def panel_avatar(self, w=None):
        if w is None:
            _, w = self.widgets()
        box = w.get("qtAvatarsComboBox") if w else None
        if not box or not (0 <= box["index"] < len(box["items"])):
            return None
        return box["items"][box["index"]]

    def end_take(self):
        rec, self.recording = self.recording, None
        if rec is None:
            return
        take = RLPy.standin.last_take()
        entry = {"began": rec["began"], "ended": round(self.now(), 3), "avatar": rec["avatar"],
                 "body_frames": len(take["body"]) if take else 0,
                 "face_frames": len(take["face"]) if take else 0,
                 "frames_given": None if rec["rebuilt"] else [len(rec["body"]), len(rec["face"])]}
        self.takes.append(entry)
        self.log("take", json.dumps(entry))
        if take is None:
            self.problem("a record ended without a take")
            return
        if take["avatar"] != rec["avatar"]:
            self.problem("the take is %s's, the record began for %s" % (take["avatar"], rec["avatar"]))
        if rec["panel_avatar"] is not None and rec["panel_avatar"] != rec["avatar"]:
            self.problem("the record began for %s while the panel named %s" % (rec["avatar"], rec["panel_avatar"]))
        for kind in ("body", "face"):
            times = [s[0] for s in take[kind]]
            if any(b < a for a, b in zip(times, times[1:])):
                self.problem("the take's %s timeline runs backward" % kind)
            if rec["rebuilt"]:
                continue  # the devices were rebuilt mid-take: frames after it are the new devices'
            given = rec[kind]
            if len(given) != len(take[kind]):
                self.problem("the take holds %d %s frames, the devices were given %d"
                             % (len(take[kind]), kind, len(given)))
            elif (kind == "face" or rec["full_body"]) and any(
                    not same(s[1], g) for s, g in zip(take[kind], given)):
                self.problem("the take's %s frames differ from what the devices were given" % kind)

    # -- the checks after each turn
    def check(self):
        if bridge.do_mocap and not self.was_capturing:
            self.capture_began, self.capture_length = self.now(), self.rng.uniform(2, 12)
        self.was_capturing = bridge.do_mocap
        if self.clear_at is not None and self.now() >= self.clear_at:
            self.clear_at = None
            self.scan_journal()
            for call, left in list(self.refuse_budget.items()):
                if left < 0:
                    RLPy.standin.refuse(call, "", 0)
                    del self.refuse_budget[call]
                    self.log("action", "the host takes %s again" % call)
        self.check_errors()
        self.scan_journal()
        host_state = RLPy.standin.mocap_state()
        wrong = []
        if bridge.do_mocap != (host_state != "idle"):
            wrong.append("do_mocap is %s while the host's mocap state is %s" % (bridge.do_mocap, host_state))
        # The plug-in learns of the link from the host's notification, which
        # may come a turn after the host's own state changed.
        host_link = RLPy.standin.link()["state"]
        link_differs = bridge.connected != (host_link == "up")
        if link_differs and self.link_differed:
            wrong.append("connected is %s while the host's link is %s" % (bridge.connected, host_link))
        self.link_differed = link_differs
        # A panel whose build the host cut short is not shown, but what it
        # holds must be true too: the log goes to it, and a host may show it.
        if host_state != "idle":
            wrong += self.device_disagreements()
        root, w = self.widgets(built=True)
        if w:
            wrong += self.panel_disagreements(w, host_state, RLPy.standin.shown(root))
            self.check_status_line(w)
        wrong += self.retry_disagreements()
        for text in wrong:
            self.disagree(text)
        self.end_disagreements(wrong)

    def panel_disagreements(self, w, host_state, shown):
        wrong = []
        link_state = bridge.link_stats["state"]
        held = bridge.connected or link_state == "reconnecting"
        expect = {
            ("qtConnectBtn", "text"): "Disconnect" if held else "Connect",
            ("qtStartBtn", "text"): "Cancel" if bridge.do_mocap else "Start",
            ("qtFacecapBtn", "checked"): bridge.do_facecap,
            ("qtSlider", "value"): int(round(bridge.sensitivity * 10)),
        }
        for name in LOCKED:
            expect[(name, "enabled")] = not bridge.do_mocap
        for name, strength in zip(PARTS, STRENGTHS):
            expect[(name, "checked")] = getattr(bridge, strength) != 0
        part = bridge.part_index
        if 0 <= part < len(w.get("qtAvatarPartComboBox", {}).get("items", [])):
            expect[("qtAvatarPartComboBox", "index")] = part
        if host_state != "idle":
            expect[("qtPreviewRdo", "checked")] = host_state == "preview"
            expect[("qtRecordRdo", "checked")] = host_state == "record"
        for (name, prop), value in expect.items():
            if name not in w:
                wrong.append("the panel has no %s" % name)
            elif w[name].get(prop) != value:
                wrong.append("%s %s is %r, the plug-in's state says %r" % (name, prop, w[name].get(prop), value))
        if host_state != "idle" and shown:
            body = RLPy.standin.body_device()
            named = self.panel_avatar(w)
            driven = body["avatar"] if body else None
            if named != driven:
                wrong.append("the devices drive %s while the panel names %s" % (driven, named))
        return wrong

    def retry_disagreements(self):
        """A lost link is tried again until it is back: every few seconds, and
        with success once the server has been back a while."""
        stats = bridge.link_stats
        now = self.now()
        if stats["state"] != "reconnecting":
            self.attempt_seen = (None, now, now)
            return []
        attempt, attempt_since, retrying_since = self.attempt_seen
        if attempt != stats["reconnect_attempt"]:
            self.attempt_seen = (stats["reconnect_attempt"], now, retrying_since)
            return []
        wrong = []
        if now - attempt_since > RETRY_SILENCE_S:
            wrong.append("reconnecting, yet attempt %d is the last one for over %g s" % (attempt, RETRY_SILENCE_S))
        server_up = self.proxy.listening and self.sim.proc and not self.sim.frozen
        if server_up and now - max(self.server_up_since, retrying_since) > 2 * RETRY_SILENCE_S:
            wrong.append("the server is back for over %g s, the link is still being tried again"
                         % (2 * RETRY_SILENCE_S))
        return wrong

    def device_disagreements(self):
        wrong = []
        body = RLPy.standin.body_device()
        driven = body["avatar"] if body else None
        if not driven:
            wrong.append("the capture runs with no device driving an avatar")
        face = RLPy.standin.facial_device()
        if face and bridge.do_facecap and face["avatar"] != driven:
            wrong.append("the face device drives %r, the body device %r" % (face["avatar"], driven))
        if self.recording is not None and driven != self.recording["avatar"] and not self.recording["rebuilt"]:
            wrong.append("the record of %s is driving %s" % (self.recording["avatar"], driven))
        return wrong

    def check_status_line(self, w):
        label = w.get("qtLinkStatus")
        if not label:
            return
        text = label["text"]
        words = plain_words(text)
        if "\u2026" in words and label.get("tooltip"):  # elided: the whole line is the tooltip
            text = label["tooltip"]
            words = plain_words(text)
        colour = COLOURS.get((re.search(r"color:(#[0-9a-f]{6})", text) or [None, None])[1])
        state = bridge.link_stats["state"]
        said = next((s for s in ("reconnecting", "connecting", "up", "failed", "down") if words.startswith(s)), None)
        if said == state and colour in LIGHT[state]:
            self.status_wrong_since = None
            return
        if self.status_wrong_since is None:
            self.status_wrong_since = self.now()
        elif self.now() - self.status_wrong_since > STATUS_GRACE_S:
            self.disagree("the status line reads %r in %s while the link is %s" % (words[:60], colour, state),
                          key="status line")

    def disagree(self, text, key=None):
        key = key or text
        seen = self.open_disagreements.setdefault(key, [self.now(), 0, text])
        seen[1] += 1
        if seen[1] == 1:
            self.problem(text)

    def end_disagreements(self, wrong):
        for key in list(self.open_disagreements):
            if key in wrong or (key == "status line" and self.status_wrong_since is not None):
                continue
            since, count, text = self.open_disagreements.pop(key)
            self.log("problem-end", "%d checks in a row over %.2f s saw: %s" % (count, self.now() - since, text))

    open_disagreements = {}

    def check_errors(self):
        if not self.stderr_seen:
            return
        text = "".join(self.stderr_seen)
        del self.stderr_seen[:]
        for line in text.splitlines():
            if re.match(r"^[A-Za-z_.]*(Error|Exception|Exit)\b", line) and REFUSAL not in line:
                self.problem("raised into the host's runtime: " + line.strip())

    def report(self):
        return {"seed": self.seed, "seconds": self.args.seconds, "turns": self.turns,
                "longest_turn_s": round(self.longest_turn, 3),
                "actions": self.actions, "server": self.server_events,
                "refused": self.refused, "takes": self.takes, "problems": self.problems}


class Tee:
    """sys.stderr that also keeps what is written, for the checks."""

    def __init__(self, stream, kept):
        self.stream, self.kept = stream, kept

    def write(self, text):
        self.kept.append(text)
        return self.stream.write(text)

    def flush(self):
        self.stream.flush()

    def __getattr__(self, name):
        return getattr(self.stream, name)


def plain_words(rich_text):
    # A rich text label may hold a whole document, style sheet and all.
    words = re.sub(r"(?s)<style.*?</style>|<[^>]*>", "", rich_text)
    return html.unescape(words).replace("\u25cf", " ").replace("\xa0", " ").strip()


def weighted(rng, choices):
    total = sum(w for w, _ in choices)
    pick = rng.uniform(0, total)
    for w, name in choices:
        pick -= w
        if pick <= 0:
            return name
    return choices[-1][1]


def same(a, b):
    return len(a) == len(b) and all(abs(x - y) <= 1e-6 * max(1.0, abs(y)) for x, y in zip(a, b))


# ---------------------------------------------------------------- the table

def run_one(args):
    session = Session(args, args.seed)
    # A seed stopped from outside still takes its simulator with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        session.run()
    finally:
        if getattr(session, "sim", None):
            session.sim.kill()
        os.makedirs(args.out, exist_ok=True)
        path = os.path.join(args.out, "seed-%d.json" % args.seed)
        with open(path, "w") as f:
            json.dump(session.report(), f, indent=1)
    return 1 if session.problems else 0


def sanitizer_environment(build):
    """A plain python3 loading modules built with ASan needs its runtime first,
    the C++ runtime right behind it, as the test suite runs it."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            if "ORVINTA_SANITIZE:BOOL=ON" not in f.read():
                return {}
    except OSError:
        return {}
    paths = [os.path.realpath(subprocess.check_output(["g++", "-print-file-name=" + lib], text=True).strip())
             for lib in ("libasan.so", "libstdc++.so")]
    supp = os.path.join(ROOT, "tests", "sanitizers", "lsan.supp")
    # A plain interpreter frees no extension module's types at exit, so leaks
    # are the test suite's to find; here every memory error still ends the seed.
    return {"LD_PRELOAD": " ".join(paths), "ASAN_OPTIONS": "detect_leaks=0:intercept_tls_get_addr=0",
            "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % supp}


def sanitizer_reports(log_path):
    try:
        with open(log_path, errors="replace") as f:
            return sum(1 for line in f if "ERROR: AddressSanitizer" in line or "runtime error:" in line)
    except OSError:
        return 0


def run_table(args):
    seeds = seed_list(args.seeds)
    os.makedirs(args.out, exist_ok=True)
    pending, running, results = list(seeds), {}, {}
    while pending or running:
        while pending and len(running) < args.jobs:
            seed = pending.pop(0)
            config = tempfile.mkdtemp(prefix="orvinta-chaos-config-")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=config,
                       XDG_RUNTIME_DIR=config, **sanitizer_environment(args.build))
            cmd = ["nice", "-n", "10", sys.executable, os.path.abspath(__file__), "--seed", str(seed),
                   "--seconds", str(args.seconds), "--build", args.build, "--out", args.out]
            log = open(os.path.join(args.out, "seed-%d.log" % seed), "w")
            running[seed] = (subprocess.Popen(cmd, env=env, stdout=log, stderr=subprocess.STDOUT), log)
        time.sleep(1)
        for seed, (proc, log) in list(running.items()):
            if proc.poll() is not None:
                log.close()
                results[seed] = proc.returncode
                del running[seed]
    print("%5s %8s %8s %7s %6s %9s %9s %9s  %s" % ("seed", "seconds", "actions", "refused", "takes",
                                                   "problems", "sanitizer", "longest", "exit"))
    for seed in seeds:
        try:
            with open(os.path.join(args.out, "seed-%d.json" % seed)) as f:
                r = json.load(f)
        except (OSError, ValueError):
            print("%5d  no report (exit %s), see %s/seed-%d.log" % (seed, results.get(seed), args.out, seed))
            continue
        print("%5d %8g %8d %7d %6d %9d %9d %8.2fs  %s" % (
            seed, r["seconds"], len(r["actions"]), sum(r["refused"].values()), len(r["takes"]),
            len(r["problems"]), sanitizer_reports(os.path.join(args.out, "seed-%d.log" % seed)),
            r["longest_turn_s"], results.get(seed)))
    return 1 if any(results.values()) else 0


def main():
    args = parse_args()
    if args.seed is not None:
        if "XDG_CONFIG_HOME" not in os.environ or "orvinta-chaos" not in os.environ["XDG_CONFIG_HOME"]:
            # Never the user's own settings.
            config = tempfile.mkdtemp(prefix="orvinta-chaos-config-")
            os.environ.update(XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=config)
        os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
        return run_one(args)
    return run_table(args)


if __name__ == "__main__":
    sys.exit(main())
