#!/usr/bin/env python3
"""Writes the small BVH captures that show what the CMU files do not: a body
carried by its hands (cartwheel.bvh) or on hands and knees (crawl.bvh), feet
standing flat and stepping (flat_stance.bvh), and a finger joint under another name beside a joint that
sits on the wrist (wrist_bend.bvh).

One CMU-style skeleton of our own proportions (cm, y up, facing +z, left side
+x), channels Z Y X as CMU writes them. Each frame's root height puts the
lowest point of the body (joints, End Sites and the soles under the ankles) on
the floor, and a cartwheel rolls over that point without sliding.

    python3 make_captures.py [output directory]
    python3 make_captures.py --check [directory]   # the files there are what this writes
"""
import math
import os
import sys

ANKLE_HEIGHT = 5.0  # the sole under the ankle at rest, level with the toes

# name, parent, offset, End Site offset (or None)
SKELETON = [
    ("Hips", None, (0, 0, 0), None),
    ("LHipJoint", "Hips", (0, 0, 0), None),
    ("LeftUpLeg", "LHipJoint", (9, -7, 1), None),
    ("LeftLeg", "LeftUpLeg", (0, -43, 0), None),
    ("LeftFoot", "LeftLeg", (0, -42, 0), None),
    ("LeftToeBase", "LeftFoot", (0.5, -ANKLE_HEIGHT, 15), (0, 0, 5)),
    ("RHipJoint", "Hips", (0, 0, 0), None),
    ("RightUpLeg", "RHipJoint", (-9, -7, 1), None),
    ("RightLeg", "RightUpLeg", (0, -43, 0), None),
    ("RightFoot", "RightLeg", (0, -42, 0), None),
    ("RightToeBase", "RightFoot", (-0.5, -ANKLE_HEIGHT, 15), (0, 0, 5)),
    ("LowerBack", "Hips", (0, 0, 0), None),
    ("Spine", "LowerBack", (0, 11, -1), None),
    ("Spine1", "Spine", (0, 12, 0), None),
    ("Neck", "Spine1", (0, 0, 0), None),
    ("Neck1", "Neck", (0, 17, 1), None),
    ("Head", "Neck1", (0, 9, 0), (0, 16, 0)),
    ("LeftShoulder", "Spine1", (0, 0, 0), None),
    ("LeftArm", "LeftShoulder", (17, 10, 0), None),
    ("LeftForeArm", "LeftArm", (27, 0, 0), None),
    ("LeftHand", "LeftForeArm", (25, 0, 0), None),
    ("LeftFingerBase", "LeftHand", (0, 0, 0), None),
    ("LFingers", "LeftFingerBase", (8, 0, 0), (7, 0, 0)),
    ("LThumb", "LeftHand", (0, 0, 0), (3, 0, 3)),
    ("RightShoulder", "Spine1", (0, 0, 0), None),
    ("RightArm", "RightShoulder", (-17, 10, 0), None),
    ("RightForeArm", "RightArm", (-27, 0, 0), None),
    ("RightHand", "RightForeArm", (-25, 0, 0), None),
    ("RightFingerBase", "RightHand", (0, 0, 0), None),
    ("RFingers", "RightFingerBase", (-8, 0, 0), (-7, 0, 0)),
    ("RThumb", "RightHand", (0, 0, 0), (-3, 0, 3)),
]
INDEX = {row[0]: i for i, row in enumerate(SKELETON)}


def axis_rotation(axis, degrees):
    r = math.radians(degrees)
    c, s = math.cos(r), math.sin(r)
    if axis == "x":
        return [[1, 0, 0], [0, c, -s], [0, s, c]]
    if axis == "y":
        return [[c, 0, s], [0, 1, 0], [-s, 0, c]]
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def transpose(m):
    return [list(row) for row in zip(*m)]


def rot(z=0.0, y=0.0, x=0.0):
    """Z, then Y, then X, as the channels list them (the first outermost)."""
    return mul(mul(axis_rotation("z", z), axis_rotation("y", y)), axis_rotation("x", x))


def zyx_angles(m):
    y = math.degrees(math.asin(max(-1.0, min(1.0, -m[2][0]))))
    x = math.degrees(math.atan2(m[2][1], m[2][2]))
    z = math.degrees(math.atan2(m[1][0], m[0][0]))
    return z, y, x


IDENTITY = rot()


def world_rotations(local, skeleton=None):
    skeleton = skeleton or SKELETON
    index = {row[0]: i for i, row in enumerate(skeleton)}
    world = []
    for name, parent, _, _ in skeleton:
        r = local.get(name, IDENTITY)
        world.append(r if parent is None else mul(world[index[parent]], r))
    return world


def joint_positions(local, root, skeleton):
    world = world_rotations(local, skeleton)
    index = {row[0]: i for i, row in enumerate(skeleton)}
    at = []
    for name, parent, offset, _ in skeleton:
        if parent is None:
            at.append(list(root))
        else:
            p = index[parent]
            step = apply(world[p], offset)
            at.append([at[p][i] + step[i] for i in range(3)])
    return world, at


def points(local, root, skeleton=None):
    """Every joint, End Site and sole point under an ankle, the root at `root`."""
    skeleton = skeleton or SKELETON
    world, at = joint_positions(local, root, skeleton)
    out = []
    for j, (name, parent, offset, end) in enumerate(skeleton):
        out.append(at[j])
        extras = [end] if end else []
        if name.endswith(("Foot", "Ankle")) or name.startswith("Foot_"):
            extras.append((0, -ANKLE_HEIGHT, 0))
        for extra in extras:
            step = apply(world[j], extra)
            out.append([at[j][i] + step[i] for i in range(3)])
    return out


def grounded(poses, skeleton=None):
    """Root positions that stand each pose on the floor and roll over the
    lowest point without sliding it along x or z."""
    roots, last = [], None
    for local in poses:
        rel = points(local, (0, 0, 0), skeleton)
        low = min(range(len(rel)), key=lambda i: rel[i][1])
        if last is None:
            root = [0.0, -rel[low][1], 0.0]
        else:
            prev_root, prev_rel = last
            root = [prev_root[0] + prev_rel[low][0] - rel[low][0], -rel[low][1],
                    prev_root[2] + prev_rel[low][2] - rel[low][2]]
        roots.append(root)
        last = (root, rel)
    return roots


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def foot_level(local, side, heading=0.0, pitch=0.0, skeleton=None, names=("{}Leg", "{}Foot")):
    """The foot's local rotation that turns it to `heading` (about y) and
    tips its toes up by `pitch` degrees in the world, whatever its leg does."""
    skeleton = skeleton or SKELETON
    index = {row[0]: i for i, row in enumerate(skeleton)}
    world = world_rotations(local, skeleton)
    parent = world[index[names[0].format(side)]]
    wanted = mul(axis_rotation("y", heading), axis_rotation("x", -pitch))
    local[names[1].format(side)] = mul(transpose(parent), wanted)


def cartwheel(t):
    """Arms up, legs apart, half a turn over the left hand onto both hands,
    a moment upside down, and the rest of the turn over the right hand."""
    raise_arms = ease(t / 0.6)
    roll = -180.0 * (ease((t - 0.6) / 1.0) + ease((t - 2.2) / 1.0))
    return {
        "Hips": rot(z=roll),
        "LeftArm": rot(z=75 * raise_arms),
        "RightArm": rot(z=-75 * raise_arms),
        "LeftUpLeg": rot(z=22 * raise_arms),
        "RightUpLeg": rot(z=-22 * raise_arms),
        "LeftHand": rot(z=15 * raise_arms),
        "RightHand": rot(z=-15 * raise_arms),
    }


def stance(t):
    """Knees a little bent, the hips swaying and turning; the right foot and
    then the left lifted and set down flat again; planted feet stand 3 degrees
    toes up (left) and 2 degrees toes down (right)."""
    sway = 4 * math.sin(2 * math.pi * t / 4)
    local = {"Hips": rot(y=12 * math.sin(2 * math.pi * t / 4), z=sway * 0.5),
             "LeftArm": rot(z=-60), "RightArm": rot(z=60)}
    for side, start, planted_pitch in (("Right", 1.0, -2.0), ("Left", 2.5, 3.0)):
        lift = math.sin(math.pi * ease(t - start)) if start <= t <= start + 1 else 0.0
        local[side + "UpLeg"] = rot(x=-10 - 35 * lift)
        local[side + "Leg"] = rot(x=20 + 50 * lift)
        foot_level(local, side, heading=8.0 if side == "Left" else -8.0,
                   pitch=planted_pitch - 25 * lift)
    return local


def set_world(local, name, wanted):
    """The joint's local rotation that gives it the world rotation `wanted`."""
    parent = SKELETON[INDEX[name]][1]
    local[name] = mul(transpose(world_rotations(local)[INDEX[parent]]), wanted)


def crawl(t):
    """On hands and knees, rocking back and forth and lifting each hand in
    turn: the torso level, thighs and arms down, shins and feet on the floor,
    palms flat with the fingers ahead."""
    rock = 6 * math.sin(2 * math.pi * t / 2)
    local = {"Hips": rot(x=90 + rock), "LeftUpLeg": rot(x=-90 - rock),
             "RightUpLeg": rot(x=-90 - rock), "LeftLeg": rot(x=90), "RightLeg": rot(x=90),
             "LeftFoot": rot(x=90), "RightFoot": rot(x=90), "Neck": rot(x=-50)}
    for side, start, turn in (("Left", 0.5, -90), ("Right", 2.0, 90)):
        lift = math.sin(math.pi * ease(t - start)) if start <= t <= start + 1 else 0.0
        down = axis_rotation("z", turn)  # the arm from the side straight down
        set_world(local, side + "Arm", mul(axis_rotation("x", -25 * lift), down))
        set_world(local, side + "Hand", axis_rotation("y", turn))
    return local


def wrist_bend(t):
    """Arms hanging forward, elbows bent, both wrists bending through -34 to
    66 degrees and sideways by 20."""
    wave = math.sin(2 * math.pi * t / 2)
    side_wave = math.cos(2 * math.pi * t / 2)
    return {
        "LeftArm": rot(z=-55, y=-30), "RightArm": rot(z=55, y=30),
        "LeftForeArm": rot(y=-40), "RightForeArm": rot(y=40),
        "LeftHand": rot(z=16 + 50 * wave, y=20 * side_wave),
        "RightHand": rot(z=-16 - 50 * wave, y=-20 * side_wave),
        "LeftUpLeg": rot(x=-5), "RightUpLeg": rot(x=-5),
    }


# A convention of its own: a static ROOT above a Hips joint that carries the
# travel, six channels on every joint (positions repeating the offsets), and
# every joint's frame turned so that its bone lies along its local +x, each
# with a twist of its own about it: the rest pose (all angles zero) is a line
# along x, and only the rotations stand the performer up.
LAID_SKELETON = [
    ("Hips", None, (0, 0, 0), None),
    ("Spine", "Hips", (0, 10, -1), None),
    ("Chest", "Spine", (0, 16, 0), None),
    ("Neck", "Chest", (0, 22, 1), None),
    ("Head", "Neck", (0, 9, 1), (0, 17, 0)),
    ("Shoulder_L", "Chest", (3, 18, 1), None),
    ("UpperArm_L", "Shoulder_L", (14, 1, -2), None),
    ("LowerArm_L", "UpperArm_L", (27, 0, 0), None),
    ("Hand_L", "LowerArm_L", (25, 0, 0), (16, 0, 0)),
    ("Shoulder_R", "Chest", (-3, 18, 1), None),
    ("UpperArm_R", "Shoulder_R", (-14, 1, -2), None),
    ("LowerArm_R", "UpperArm_R", (-27, 0, 0), None),
    ("Hand_R", "LowerArm_R", (-25, 0, 0), (-16, 0, 0)),
    ("UpperLeg_L", "Hips", (9, -6, 0), None),
    ("LowerLeg_L", "UpperLeg_L", (0, -42, 1), None),
    ("Foot_L", "LowerLeg_L", (0, -41, -1), None),
    ("Toes_L", "Foot_L", (0.5, -ANKLE_HEIGHT, 13), (0, 0, 6)),
    ("UpperLeg_R", "Hips", (-9, -6, 0), None),
    ("LowerLeg_R", "UpperLeg_R", (0, -42, 1), None),
    ("Foot_R", "LowerLeg_R", (0, -41, -1), None),
    ("Toes_R", "Foot_R", (-0.5, -ANKLE_HEIGHT, 13), (0, 0, 6)),
]
LAID_ROOT = "joint_Root"


def normalized(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def cross3(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def bone_frame(along, twist):
    """A frame whose x lies along `along`, turned by `twist` degrees about it."""
    x = normalized(along)
    ref = [0, 0, 1] if abs(x[1]) > 0.7 else [0, 1, 0]
    d = sum(r * c for r, c in zip(ref, x))
    y = normalized([r - d * c for r, c in zip(ref, x)])
    z = cross3(x, y)
    return mul(transpose([x, y, z]), axis_rotation("x", twist))


def laid_frames(skeleton):
    """Each joint's frame at rest in the upright skeleton: its bone (to its
    first child, or its End Site) along x."""
    frames = []
    for j, (name, _, _, end) in enumerate(skeleton):
        child = next((row[2] for row in skeleton if row[1] == name), end)
        frames.append(bone_frame(child, (37 * j) % 90 - 45))
    return frames


def laid_bvh(pose_at, seconds, fps):
    sk = LAID_SKELETON
    index = {row[0]: i for i, row in enumerate(sk)}
    poses = [pose_at(f / fps) for f in range(int(round(seconds * fps)))]
    roots = grounded(poses, sk)
    frames = laid_frames(sk)
    root_frame = bone_frame((0, 1, 0), 0)  # the static root's x points up at the hips

    def parent_frame(name):
        parent = sk[index[name]][1]
        return root_frame if parent is None else frames[index[parent]]

    def offset_of(name, offset):
        return apply(transpose(parent_frame(name)), offset)

    out = ["HIERARCHY", f"ROOT {LAID_ROOT}", "{", "  OFFSET 0.0000 0.0000 0.0000",
           "  CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation"]
    offsets = {}

    def joint(j, depth):
        name, _, offset, end = sk[j]
        pad = "  " * depth
        offsets[name] = offset_of(name, offset)
        o = offsets[name]
        out.append(f"{pad}JOINT {name}")
        out.append(pad + "{")
        out.append(f"{pad}  OFFSET {o[0]:.4f} {o[1]:.4f} {o[2]:.4f}")
        out.append(f"{pad}  CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation")
        for c, row in enumerate(sk):
            if row[1] == name:
                joint(c, depth + 1)
        if end:
            e = apply(transpose(frames[j]), end)
            out.extend([pad + "  End Site", pad + "  {",
                        f"{pad}    OFFSET {e[0]:.4f} {e[1]:.4f} {e[2]:.4f}", pad + "  }"])
        out.append(pad + "}")

    joint(0, 1)
    out.append("}")
    out += ["MOTION", f"Frames: {len(poses)}", f"Frame Time: {1.0 / fps:.6f}"]
    for local, root in zip(poses, roots):
        world = world_rotations(local, sk)
        values = [0, 0, 0] + list(zyx_angles(root_frame))
        for j, (name, parent, _, _) in enumerate(sk):
            turned = mul(world[j], frames[j])
            if parent is None:
                values += apply(transpose(root_frame), root)
                values += zyx_angles(mul(transpose(root_frame), turned))
            else:
                p = index[parent]
                values += offsets[name]
                values += zyx_angles(mul(transpose(mul(world[p], frames[p])), turned))
        out.append(" ".join(f"{v:.4f}" for v in values))
    return "\n".join(out) + "\n"


def laid_walk(t):
    """A walk on a curve (heading 20 to 110 degrees), arms down and swinging
    against the legs, the chest turning against the hips, feet kept level."""
    w = 2 * math.pi * t / 1.1
    heading = 20 + 18 * t
    local = {"Hips": rot(y=heading + 6 * math.sin(w), z=3 * math.sin(w)),
             "Spine": rot(y=-5 * math.sin(w), x=4), "Chest": rot(y=-8 * math.sin(w), x=3),
             "Head": rot(y=10 * math.sin(w / 2)),
             "Shoulder_L": rot(z=4 * math.sin(w)), "Shoulder_R": rot(z=-4 * math.sin(w))}
    for side, shift, sign in (("L", 0.0, 1), ("R", math.pi, -1)):
        local["UpperLeg_" + side] = rot(x=-25 * math.sin(w + shift))
        local["LowerLeg_" + side] = rot(x=5 + 45 * max(0.0, math.cos(w + shift)))
        local["UpperArm_" + side] = mul(axis_rotation("x", 20 * math.sin(w + shift)),
                                         axis_rotation("z", -75 * sign))
        local["LowerArm_" + side] = rot(y=-25 * sign)
        foot_level(local, side, heading=heading, skeleton=LAID_SKELETON,
                   names=("LowerLeg_{}", "Foot_{}"))
    return local


# Collar style with fewer spine joints than the stream: the hips, two chest
# joints, the neck; arms hanging down at rest.
COLLAR_SKELETON = [
    ("Hips", None, (0, 0, 0), None),
    ("LeftHip", "Hips", (9, -7, 0), None),
    ("LeftKnee", "LeftHip", (0, -42, 1), None),
    ("LeftAnkle", "LeftKnee", (0, -41, -1), None),
    ("LeftToe", "LeftAnkle", (0.5, -ANKLE_HEIGHT, 13), (0, 0, 5)),
    ("RightHip", "Hips", (-9, -7, 0), None),
    ("RightKnee", "RightHip", (0, -42, 1), None),
    ("RightAnkle", "RightKnee", (0, -41, -1), None),
    ("RightToe", "RightAnkle", (-0.5, -ANKLE_HEIGHT, 13), (0, 0, 5)),
    ("Chest", "Hips", (0, 20, -2), None),
    ("Chest2", "Chest", (0, 16, 1), None),
    ("Neck", "Chest2", (0, 14, 1), None),
    ("Head", "Neck", (0, 9, 1), (0, 17, 0)),
    ("LeftCollar", "Chest2", (3, 12, 1), None),
    ("LeftShoulder", "LeftCollar", (13, 0, -2), None),
    ("LeftElbow", "LeftShoulder", (0, -27, 0), None),
    ("LeftWrist", "LeftElbow", (0, -25, 0), (0, -16, 0)),
    ("RightCollar", "Chest2", (-3, 12, 1), None),
    ("RightShoulder", "RightCollar", (-13, 0, -2), None),
    ("RightElbow", "RightShoulder", (0, -27, 0), None),
    ("RightWrist", "RightElbow", (0, -25, 0), (0, -16, 0)),
]
COLLAR_INDEX = {row[0]: i for i, row in enumerate(COLLAR_SKELETON)}


def kneeling(local, d):
    """Down on the right knee by `d` (0 to 1): the right shin and toes on the
    floor behind, the left foot flat ahead with its shin upright."""
    local["RightHip"] = rot(x=-10 * d)
    local["RightKnee"] = rot(x=100 * d)
    local["RightAnkle"] = rot(x=70 * d)
    local["LeftHip"] = rot(x=-98 * d)
    local["LeftKnee"] = rot(x=98 * d)
    foot_level(local, "Left", skeleton=COLLAR_SKELETON, names=("{}Knee", "{}Ankle"))


def kneel(t):
    """Standing, down on the right knee for 4 s, bending forward and back
    and turning the chest, and up again."""
    d = ease((t - 1.0) / 1.5) - ease((t - 6.0) / 1.5)
    bend = d * (20 + 20 * math.sin(2 * math.pi * (t - 2.5) / 2.5))
    local = {"Hips": rot(x=5 * d), "Chest": rot(x=0.6 * bend, z=4 * math.sin(t)),
             "Chest2": rot(x=0.4 * bend, y=15 * d * math.sin(2 * math.pi * t / 3)),
             "Neck": rot(x=-0.5 * bend), "LeftShoulder": rot(x=-20 * d),
             "RightShoulder": rot(x=-30 * d, z=10 * d)}
    kneeling(local, d)
    return local


def lowest_below(local, name):
    """The lowest point of a joint and all below it, the hips at the origin."""
    world, at = joint_positions(local, (0, 0, 0), COLLAR_SKELETON)
    index = {row[0]: i for i, row in enumerate(COLLAR_SKELETON)}
    low = at[index[name]][1]
    for j, (n, _, _, end) in enumerate(COLLAR_SKELETON):
        k = j
        while k is not None and COLLAR_SKELETON[k][0] != name:
            parent = COLLAR_SKELETON[k][1]
            k = index[parent] if parent else None
        if k is None:
            continue
        low = min(low, at[j][1])
        if end:
            low = min(low, at[j][1] + apply(world[j], end)[1])
    return low


def floor_work(t):
    """A dance with floor work: swaying steps, then down on the right knee
    with the torso leaning until the right hand lies on the floor by the
    knee, twice, and up again."""
    d = ease((t - 1.0) / 0.8) - ease((t - 2.8) / 0.8) + ease((t - 4.0) / 0.8) \
        - ease((t - 5.8) / 0.8)
    sway = (1 - d) * 8 * math.sin(2 * math.pi * t / 1.5)
    local = {"Hips": rot(z=0.5 * sway, y=sway), "LeftShoulder": rot(z=-25 + 0.5 * sway)}
    for side, sign in (("Left", 1), ("Right", -1)):
        local[side + "Hip"] = rot(z=sign * 3 + 0.4 * sway)
    kneeling(local, d)
    knee = lowest_below(local, "RightKnee")
    lo, hi = 0.0, 100.0
    def lean_to(lean):
        # forward, and over to the kneeling side
        local["Chest"], local["Chest2"] = rot(x=lean * 0.6, z=lean * 0.45), rot(x=lean * 0.4)
        # the right arm hangs straight down and a little ahead, whatever the chest does
        parent = world_rotations(local, COLLAR_SKELETON)[COLLAR_INDEX["RightCollar"]]
        local["RightShoulder"] = mul(transpose(parent), rot(x=-20 * d))

    for _ in range(40):  # lean until the hand reaches down as far as the knee
        lean = (lo + hi) / 2
        lean_to(lean)
        if lowest_below(local, "RightWrist") > knee:
            lo = lean
        else:
            hi = lean
    lean_to(lo * d)
    return local


def write_joint(out, j, depth, names, skeleton=None):
    skeleton = skeleton or SKELETON
    name, parent, offset, end = skeleton[j]
    pad = "  " * depth
    out.append(f"{pad}{'ROOT' if parent is None else 'JOINT'} {names.get(name, name)}")
    out.append(pad + "{")
    out.append(f"{pad}  OFFSET {offset[0]:.4f} {offset[1]:.4f} {offset[2]:.4f}")
    channels = "6 Xposition Yposition Zposition" if parent is None else "3"
    out.append(f"{pad}  CHANNELS {channels} Zrotation Yrotation Xrotation")
    for c, row in enumerate(skeleton):
        if row[1] == name:
            write_joint(out, c, depth + 1, names, skeleton)
    if end:
        out += [pad + "  End Site", pad + "  {",
                f"{pad}    OFFSET {end[0]:.4f} {end[1]:.4f} {end[2]:.4f}", pad + "  }"]
    out.append(pad + "}")


def bvh(pose_at, seconds, fps, names=None, skeleton=None):
    skeleton = skeleton or SKELETON
    poses = [pose_at(f / fps) for f in range(int(round(seconds * fps)))]
    roots = grounded(poses, skeleton)
    out = ["HIERARCHY"]
    write_joint(out, 0, 0, names or {}, skeleton)
    out += ["MOTION", f"Frames: {len(poses)}", f"Frame Time: {1.0 / fps:.6f}"]
    for local, root in zip(poses, roots):
        values = list(root)
        for name, _, _, _ in skeleton:
            values += zyx_angles(local.get(name, IDENTITY))
        out.append(" ".join(f"{v:.4f}" for v in values))
    return "\n".join(out) + "\n"


def stale_files(where, files):
    """Names of the files in where that differ from what this writes, or are missing."""
    stale = []
    for name, text in files.items():
        try:
            with open(os.path.join(where, name), encoding="ascii", newline="") as f:
                if f.read() == text:
                    continue
        except FileNotFoundError:
            pass
        stale.append(name)
    return stale


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    args = args[1:] if check else args
    where = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    files = {
        "cartwheel.bvh": bvh(cartwheel, 4.0, 30),
        "flat_stance.bvh": bvh(stance, 4.0, 30),
        "crawl.bvh": bvh(crawl, 3.0, 30),
        "laid_walk.bvh": laid_bvh(laid_walk, 5.0, 30),
        "kneel.bvh": bvh(kneel, 8.0, 30, skeleton=COLLAR_SKELETON),
        "floor_work.bvh": bvh(floor_work, 7.0, 30, skeleton=COLLAR_SKELETON),
        "wrist_bend.bvh": bvh(wrist_bend, 2.0, 60,
                              {"LFingers": "LeftHandIndex1", "RFingers": "RightHandIndex1"}),
    }
    if check:
        stale = stale_files(where, files)
        for name in stale:
            print(f"{os.path.join(where, name)} is not what {os.path.basename(__file__)} writes: "
                  "run it again and commit its output")
        sys.exit(1 if stale else 0)
    for name, text in files.items():
        with open(os.path.join(where, name), "w", encoding="ascii", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main()
