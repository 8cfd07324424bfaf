"""A capture server for the Orvinta MoCap plug-in: streams the T-pose with the
right arm waving, and a face that opens and closes its jaw.

Usage: python3 capture_server.py [port]   (default 8765; 0 picks a free port)
Then connect the plug-in to 127.0.0.1:<port>. The format is docs/protocol.md."""
import json
import math
import socket
import sys
import time

from t_pose import T_POSE, bone_index

RATE = 60  # body frames per second, each followed by one face frame
FOREARM_ABOUT_Z = 6 * bone_index("rightforearm") + 5
JAW_OPEN = 17


def frame_lines(t):
    body = list(T_POSE)  # every frame carries all positions: zeros collapse the skeleton
    # +90 about z lifts the right forearm from pointing right (+x) to pointing up.
    body[FOREARM_ABOUT_Z] += 90 + 30 * math.sin(2 * math.pi * 1.5 * t)
    face = [0.0] * 52
    face[JAW_OPEN] = 50 - 50 * math.cos(2 * math.pi * 0.5 * t)  # 0 to 100
    frames = [{"type": "body", "values": body}, {"type": "bs", "values": face}]
    return "".join(json.dumps(f, separators=(",", ":"), allow_nan=False) + "\n" for f in frames)


def stream(client):
    start, count = time.monotonic(), 0
    while True:
        client.sendall(frame_lines(count / RATE).encode("utf-8"))
        count += 1
        time.sleep(max(0.0, start + count / RATE - time.monotonic()))


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 8765))
    server.listen(1)
    print("listening on 127.0.0.1:%d" % server.getsockname()[1], flush=True)
    while True:
        client, address = server.accept()
        # Each tick's write must leave at once: with Nagle's algorithm on, a
        # write can wait for the previous one's delayed acknowledgement, tens
        # of milliseconds, and the avatar stutters.
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        print("streaming to %s:%d" % address, flush=True)
        try:
            stream(client)
        except OSError:  # the plug-in went away; wait for the next connection
            print("connection closed", flush=True)
        finally:
            client.close()


if __name__ == "__main__":
    main()
