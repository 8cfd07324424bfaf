#!/usr/bin/env python3
"""Records a take in orvinta-host headless while the panel is opened again from
the menu mid-take, then reads the take's face CSV back: rows in runs by how many
of the avatar's expression cells are empty. A take that holds one avatar's data
throughout has no empty cell.

  bench/take_across_reopen.py                                  # built-in performance
  bench/take_across_reopen.py --source bvh:/usr/share/assimp/models/BVH/01_01.bvh
  bench/take_across_reopen.py --plugin-dir other/plugin/OrvintaMoCap
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile

from simulator_process import start_or_exit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build-dev"), help="build tree (default: build-dev/)")
    p.add_argument("--plugin-dir", help="plug-in folder (default: the build tree's)")
    p.add_argument("--source", default="builtin", help="simulator source (default builtin)")
    p.add_argument("--avatar-row", type=int, default=1, help="avatar box row to record (default 1: Jenna)")
    p.add_argument("--before", type=float, default=5, help="seconds recorded before the reopen")
    p.add_argument("--after", type=float, default=3, help="seconds recorded after it")
    return p.parse_args()


def start_simulator(args):
    return start_or_exit(args.build, ["--source", args.source, "--face-rate", "60"])


def read_take(csv_path):
    """Expression columns, then (time, empty cells) per row."""
    with open(csv_path) as f:
        rows = f.read().splitlines()
    columns = len(rows[0].split(",")) - 1
    cells = []
    for row in rows[1:]:
        fields = row.split(",")
        empty = sum(1 for cell in fields[1:] if cell == "") + columns + 1 - len(fields)
        cells.append((float(fields[0]), empty))
    return columns, cells


def runs_of_empty_cells(cells):
    runs = []  # [first row, last row, empty cells]
    for number, (_, empty) in enumerate(cells, start=1):
        if runs and runs[-1][2] == empty:
            runs[-1][1] = number
        else:
            runs.append([number, number, empty])
    return runs


def main():
    args = parse_args()
    sim = start_simulator(args)
    takes = tempfile.mkdtemp(prefix="orvinta-reopen-takes-")
    script = "menu; select qtAvatarsComboBox %d; connect %s; record %g; menu; wait %g; stop; quit" % (
        args.avatar_row, sim.address, args.before, args.after)
    cmd = [os.path.join(args.build, "bin", "orvinta-host"), "--headless", "--takes-dir", takes,
           "--script", script]
    if args.plugin_dir:
        cmd += ["--plugin-dir", args.plugin_dir]
    # The plug-in's kept set-up goes beside the takes, never to the user's own.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(takes, "config"))
    try:
        host = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    finally:
        sim.stop()
    csvs = glob.glob(os.path.join(takes, "*.csv"))
    if host.returncode != 0 or len(csvs) != 1:
        sys.exit("the host run failed (exit %d):\n%s" % (host.returncode, host.stdout))
    columns, cells = read_take(csvs[0])
    print("take %s: %d rows, %d expression columns" % (os.path.basename(csvs[0]), len(cells), columns))
    for first, last, empty in runs_of_empty_cells(cells):
        print("  rows %d-%d: %d of %d cells empty" % (first, last, empty, columns))
    # The take's clock starts at Start, and the menu is chosen once the record
    # step's wait is over: Qt may end a wait that long up to 5% early.
    after = [c for c in cells if c[0] >= args.before * 1.05]
    print("  rows timed from %.2f s on, after the reopen: %d, %d of them with an empty cell" % (
        args.before * 1.05, len(after), sum(1 for c in after if c[1])))

if __name__ == "__main__":
    main()
