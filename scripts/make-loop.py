#!/usr/bin/env python3
"""Writes free drive's loop (the "Loop" object and the "LoopRoad" strip) into levels/serbest.json.

The loop is a ring of flat static boxes, each laid tangent to a circle of RADIUS metres
standing on the loop road west of the showroom. Its track drifts SHIFT metres to one side
over one turn (entry lane and exit lane side by side, so the car coming down never meets the
track it went up on): a straight line on the unrolled strip, so a car runs round it without
steering, entering along the road's heading. With the arcade car at full throttle from the
showroom (about 25 m/s at the entry) the push into the track stays near 4 g; from about 21
to 33 m/s the car makes it round. Run it again after changing the numbers below:
    python3 scripts/make-loop.py [LEVEL_FILE]
"""
import json
import math
import sys

RADIUS = 15.0  # metres, to the driving surface
SHIFT = 5.0  # metres the track moves sideways over one turn
WIDTH = 4.4  # metres
THICKNESS = 0.5
SEGMENTS = 60
OVERLAP = 1.12  # each box a little longer than its share, hidden behind its neighbours
ENTRY = (-60.0, 0.01, -200.0)  # the loop's foot on the loop road; the car comes from +x
ROAD_HEADING = -90.0  # degrees: toward -x, out of the showroom's west side


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalized(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a)


def euler(xl, yl, zl):
    """The level file's Euler degrees (applied z, x, then y) of the rotation whose local axes
    are xl, yl, zl."""
    m = [[xl[0], yl[0], zl[0]], [xl[1], yl[1], zl[1]], [xl[2], yl[2], zl[2]]]
    ax = math.atan2(-m[1][2], math.hypot(m[1][0], m[1][1]))
    ay = math.atan2(m[0][2], m[2][2])
    az = math.atan2(m[1][0], m[1][1])
    return [round(math.degrees(a), 5) for a in (ax, ay, az)]


def segments():
    """The boxes in the loop's own frame (entry at the origin, heading along the drifting
    track, its axis +x), and that heading's angle off +z in radians."""
    length = 2 * math.pi * RADIUS
    drift = SHIFT / length
    out = []
    for i in range(1, SEGMENTS):
        t = 2 * math.pi * i / SEGMENTS
        surface = (SHIFT * i / SEGMENTS, RADIUS - RADIUS * math.cos(t), RADIUS * math.sin(t))
        inward = (0.0, math.cos(t), -math.sin(t))
        along = normalized((drift, math.sin(t), math.cos(t)))
        centre = [round(surface[k] - inward[k] * THICKNESS / 2, 5) for k in range(3)]
        size = RADIUS * 2 * math.pi / SEGMENTS * math.sqrt(1 + drift * drift) * OVERLAP
        out.append((i, centre, euler(cross(inward, along), inward, along), [WIDTH, THICKNESS, round(size, 5)]))
    return out, math.atan2(SHIFT, length)


def box(name, position, rotation, scale, material, collider=True):
    components = [{"type": "MeshRenderer", "mesh": "box", "sharedMaterial": material}]
    if collider:
        components.insert(0, {"type": "BoxCollider", "size": [1, 1, 1]})
    return {"name": name, "position": position, "rotation": rotation, "scale": scale, "components": components}


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "levels/serbest.json"
    with open(path, encoding="utf-8") as f:
        level = json.load(f)
    objects = level["objects"]
    objects[:] = [o for o in objects if o.get("name") != "Loop"]
    roads = next(o for o in objects if o.get("name") == "Roads")
    roads["children"] = [c for c in roads["children"] if c.get("name") != "LoopRoad"]
    roads["children"].append(box("LoopRoad", [-135, 0.006, -198], [0, 0, 0], [254, 0.01, 14], "#m_asphalt", False))

    parts, heading = segments()
    children = [box("Seg%02d" % i, c, r, s, "#m_stripes" if i % 6 == 0 else "#m_concrete") for i, c, r, s in parts]
    # Painted lanes leading in and out, along the track's start and end.
    children.append(box("EntryLane", [0.0, 0.004, -10.0], [0, 0, 0], [WIDTH, 0.01, 20], "#m_stripes", False))
    children.append(box("ExitLane", [SHIFT, 0.004, 10.0], [0, 0, 0], [WIDTH, 0.01, 20], "#m_stripes", False))
    yaw = round(ROAD_HEADING - math.degrees(heading), 5)
    loop = {"name": "Loop", "position": list(ENTRY), "rotation": [0, yaw, 0], "children": children}
    after = next(k for k, o in enumerate(objects) if o.get("name") == "BankedCurve")
    objects.insert(after + 1, loop)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(level, f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
