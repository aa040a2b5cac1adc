#!/usr/bin/env python3
"""Writes the demo's meshes and textures into assets/: ground, crate and pillar as OBJ files, the
sky box faces, the glow sprite and the grass and crate images as PNG, an animated character
as a B3D file with a skeleton of seven bones and two animations (walking, waving), and the
lantern's hum as a WAV file that loops without a seam.

Only the Python standard library is used. Run it from anywhere; it rewrites the files it owns."""

import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "assets")


# --- PNG -----------------------------------------------------------------------------------------

def write_png(name, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a) in 0..255."""
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row.extend(max(0, min(255, int(c))) for c in pixel(x, y))
        rows.append(bytes(row))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(ASSETS, name), "wb") as out:
        out.write(data)


def noise(x, y, seed):
    """A repeatable value in 0..1 for a pixel."""
    n = (x * 374761393 + y * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def grass(x, y):
    n = noise(x, y, 1) * 0.6 + noise(x // 4, y // 4, 2) * 0.4
    return lerp((46, 98, 38, 255), (96, 150, 60, 255), n)


def crate(x, y):
    size = 64
    border = x < 5 or y < 5 or x >= size - 5 or y >= size - 5
    diagonal = abs(x - y) < 4
    plank = (y // 11) % 2
    base = (150, 102, 52, 255) if plank else (138, 92, 46, 255)
    if border or diagonal:
        base = (98, 62, 30, 255)
    grain = noise(x, y // 3, 3) * 18
    return (base[0] - grain, base[1] - grain, base[2] - grain, 255)


SKY_TOP = (28, 64, 140, 255)
SKY_HORIZON = (176, 204, 232, 255)
GROUND_HAZE = (120, 128, 110, 255)
GROUND_FAR = (70, 80, 60, 255)


def sky_side(with_sun):
    def pixel(x, y):
        t = y / 63.0
        if t < 0.5:
            colour = lerp(SKY_TOP, SKY_HORIZON, (t / 0.5) ** 1.6)
        else:
            colour = lerp(GROUND_HAZE, GROUND_FAR, (t - 0.5) / 0.5)
        if with_sun:
            d = math.hypot(x - 14, y - 14)
            glow = max(0.0, 1.0 - d / 14.0)
            colour = lerp(colour, (255, 246, 200, 255), min(1.0, glow * 1.6))
        return colour
    return pixel


def sky_top(x, y):
    return SKY_TOP


def sky_bottom(x, y):
    return GROUND_FAR


def glow(x, y):
    d = math.hypot(x - 31.5, y - 31.5) / 32.0
    a = max(0.0, 1.0 - d) ** 2
    return (255, 220 + 35 * a, 120 + 120 * a, 255 * a)


# --- OBJ -----------------------------------------------------------------------------------------

def write_obj(name, material, vertices, uvs, normals, faces):
    """faces: lists of (vertex, uv, normal) index triples, 1-based; given counter-clockwise seen
    from outside, as OBJ files keep them."""
    lines = ["# written by make_assets.py"]
    if material:
        lines += ["mtllib %s.mtl" % name[:-4], "usemtl %s" % material]
    lines += ["v %g %g %g" % v for v in vertices]
    lines += ["vt %g %g" % t for t in uvs]
    lines += ["vn %g %g %g" % n for n in normals]
    for face in faces:
        lines.append("f " + " ".join("%d/%d/%d" % corner for corner in face))
    with open(os.path.join(ASSETS, name), "w") as out:
        out.write("\n".join(lines) + "\n")


def write_mtl(name, material, texture):
    with open(os.path.join(ASSETS, name), "w") as out:
        out.write("newmtl %s\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nmap_Kd %s\n" % (material, texture))


def ground():
    half, tiles = 300.0, 36.0
    vertices = [(-half, 0, -half), (half, 0, -half), (half, 0, half), (-half, 0, half)]
    uvs = [(0, tiles), (tiles, tiles), (tiles, 0), (0, 0)]
    write_mtl("ground.mtl", "grass", "grass.png")
    write_obj("ground.obj", "grass", vertices, uvs, [(0, 1, 0)], [[(1, 1, 1), (4, 4, 1), (3, 3, 1), (2, 2, 1)]])


def box_faces(base_vertex, base_normal):
    """The six faces of a box whose eight corners start at base_vertex (x, y, z bits of the index)."""
    sides = [  # corner bits of each face, counter-clockwise from outside, and its normal
        ((0, 2, 3, 1), (-1, 0, 0)), ((4, 5, 7, 6), (1, 0, 0)),
        ((0, 1, 5, 4), (0, -1, 0)), ((2, 6, 7, 3), (0, 1, 0)),
        ((0, 4, 6, 2), (0, 0, -1)), ((1, 3, 7, 5), (0, 0, 1)),
    ]
    faces = []
    for side, (corners, _) in enumerate(sides):
        faces.append([(base_vertex + c, 1 + i, base_normal + side) for i, c in enumerate(corners)])
    return faces, [normal for _, normal in sides]


def box_corners(low, high):
    return [(high[0] if i & 4 else low[0], high[1] if i & 2 else low[1], high[2] if i & 1 else low[2])
            for i in range(8)]


def crate_mesh():
    faces, normals = box_faces(1, 1)
    # box_faces winds clockwise seen from outside in OBJ's right-handed frame; OBJ wants the other way.
    faces = [list(reversed(face)) for face in faces]
    write_mtl("crate.mtl", "crate", "crate.png")
    write_obj("crate.obj", "crate", box_corners((-5, 0, -5), (5, 10, 5)), [(0, 1), (1, 1), (1, 0), (0, 0)],
              normals, faces)


def pillar():
    sides, radius, height = 8, 2.5, 26.0
    vertices, normals, faces = [], [], []
    for i in range(sides):
        a = 2 * math.pi * i / sides
        vertices += [(radius * math.cos(a), 0, radius * math.sin(a)), (radius * math.cos(a), height, radius * math.sin(a))]
        normals.append((math.cos(a + math.pi / sides), 0, math.sin(a + math.pi / sides)))
    normals.append((0, 1, 0))
    for i in range(sides):
        j = (i + 1) % sides
        # Counter-clockwise seen from outside: bottom i, bottom j, top j, top i goes the other way
        # round in this left-handed layout, so the order is reversed.
        faces.append([(1 + 2 * i, 1, 1 + i), (1 + 2 * i + 1, 1, 1 + i), (1 + 2 * j + 1, 1, 1 + i), (1 + 2 * j, 1, 1 + i)])
    faces.append([(1 + 2 * i + 1, 1, sides + 1) for i in reversed(range(sides))])
    write_obj("pillar.obj", None, vertices, [(0, 0)], normals, faces)


# --- B3D -----------------------------------------------------------------------------------------

def b3d_chunk(tag, payload):
    return tag + struct.pack("<i", len(payload)) + payload


def b3d_string(text):
    return text.encode("ascii") + b"\0"


SKIN = (0.93, 0.76, 0.6)
SHIRT = (0.2, 0.38, 0.78)
TROUSERS = (0.22, 0.22, 0.3)
SHOES = (0.12, 0.1, 0.08)

# Bones: name, parent, joint position in model space. The character stands on y = 0, faces -Z
# (towards a camera looking along +Z) and is 18.6 units tall.
BONES = [
    ("hips", None, (0.0, 9.0, 0.0)),
    ("torso", "hips", (0.0, 10.0, 0.0)),
    ("head", "torso", (0.0, 15.5, 0.0)),
    ("arm_left", "torso", (3.2, 15.0, 0.0)),
    ("arm_right", "torso", (-3.2, 15.0, 0.0)),
    ("leg_left", "hips", (1.2, 8.5, 0.0)),
    ("leg_right", "hips", (-1.2, 8.5, 0.0)),
]

# Body parts: bone, low corner, high corner, colour.
PARTS = [
    ("hips", (-2.3, 7.8, -1.3), (2.3, 10.2, 1.3), TROUSERS),
    ("torso", (-2.4, 10.0, -1.35), (2.4, 15.6, 1.35), SHIRT),
    ("head", (-0.55, 15.5, -0.55), (0.55, 16.2, 0.55), SKIN),
    ("head", (-1.35, 16.1, -1.35), (1.35, 18.6, 1.35), SKIN),
    ("head", (-0.35, 16.9, -1.75), (0.35, 17.5, -1.3), SKIN),
    ("arm_left", (2.55, 10.6, -0.65), (3.85, 15.4, 0.65), SHIRT),
    ("arm_left", (2.6, 8.9, -0.6), (3.8, 10.6, 0.6), SKIN),
    ("arm_right", (-3.85, 10.6, -0.65), (-2.55, 15.4, 0.65), SHIRT),
    ("arm_right", (-3.8, 8.9, -0.6), (-2.6, 10.6, 0.6), SKIN),
    ("leg_left", (0.25, 1.0, -0.8), (2.15, 8.6, 0.8), TROUSERS),
    ("leg_left", (0.2, 0.0, -1.6), (2.2, 1.0, 0.85), SHOES),
    ("leg_right", (-2.15, 1.0, -0.8), (-0.25, 8.6, 0.8), TROUSERS),
    ("leg_right", (-2.2, 0.0, -1.6), (-0.2, 1.0, 0.85), SHOES),
]

WALK = (0, 30)
WAVE = (31, 59)
FRAMES_PER_SECOND = 30.0


def quaternion(axis, degrees):
    """B3D order: w, x, y, z."""
    half = math.radians(degrees) / 2.0
    return (math.cos(half), axis[0] * math.sin(half), axis[1] * math.sin(half), axis[2] * math.sin(half))


def pose(bone, frame):
    """The bone's rotation at a frame: the walk swings arms and legs about X, the wave lifts the
    right arm sideways about Z and waves it."""
    if WALK[0] <= frame <= WALK[1]:
        swing = math.sin(2 * math.pi * (frame - WALK[0]) / (WALK[1] - WALK[0]))
        angles = {"leg_left": 28 * swing, "leg_right": -28 * swing, "arm_left": -22 * swing, "arm_right": 22 * swing}
        return quaternion((1, 0, 0), angles.get(bone, 0.0))
    t = (frame - WAVE[0]) / float(WAVE[1] - WAVE[0])
    if bone == "arm_right":
        lift = min(1.0, t * 4.0) * 130.0 + 18.0 * math.sin(2 * math.pi * 3 * t) * min(1.0, t * 4.0)
        return quaternion((0, 0, 1), -lift)
    if bone == "head":
        return quaternion((0, 1, 0), 12 * math.sin(2 * math.pi * t))
    return quaternion((1, 0, 0), 0.0)


def character():
    positions = {name: position for name, _, position in BONES}
    vertices, triangles, weights = [], [], {name: [] for name, _, _ in BONES}
    faces, normals = box_faces(0, 0)
    for bone, low, high, colour in PARTS:
        corners = box_corners(low, high)
        for face, normal in zip(faces, normals):
            first = len(vertices)
            for corner, _, _ in face:
                vertices.append((corners[corner], normal, colour))
                weights[bone].append(len(vertices) - 1)
            # Clockwise seen from outside, the engine's front side.
            triangles += [(first, first + 2, first + 1), (first, first + 3, first + 2)]

    vrts = struct.pack("<iii", 3, 1, 2)
    for position, normal, colour in vertices:
        vrts += struct.pack("<3f3f4f2f", *position, *normal, *colour, 1.0, 0.0, 0.0)
    tris = struct.pack("<i", -1) + b"".join(struct.pack("<3i", *t) for t in triangles)
    mesh = b3d_chunk(b"MESH", struct.pack("<i", -1) + b3d_chunk(b"VRTS", vrts) + b3d_chunk(b"TRIS", tris))

    def bone_node(name):
        parent = next(p for n, p, _ in BONES if n == name)
        origin = positions[parent] if parent else (0.0, 0.0, 0.0)
        local = tuple(positions[name][i] - origin[i] for i in range(3))
        payload = b3d_string(name) + struct.pack("<3f3f4f", *local, 1, 1, 1, 1, 0, 0, 0)
        payload += b3d_chunk(b"BONE", b"".join(struct.pack("<if", v, 1.0) for v in weights[name]))
        keys = struct.pack("<i", 7)
        for frame in range(WALK[0], WAVE[1] + 1):
            # B3D counts frames from 1.
            keys += struct.pack("<i3f3f4f", frame + 1, *local, 1, 1, 1, *pose(name, frame))
        payload += b3d_chunk(b"KEYS", keys)
        for child, child_parent, _ in BONES:
            if child_parent == name:
                payload += bone_node(child)
        return b3d_chunk(b"NODE", payload)

    anim = b3d_chunk(b"ANIM", struct.pack("<iif", 0, WAVE[1] + 1, FRAMES_PER_SECOND))
    root = b3d_chunk(b"NODE", b3d_string("character") + struct.pack("<3f3f4f", 0, 0, 0, 1, 1, 1, 1, 0, 0, 0) +
                     mesh + bone_node("hips") + anim)
    with open(os.path.join(ASSETS, "hero.b3d"), "wb") as out:
        out.write(b3d_chunk(b"BB3D", struct.pack("<i", 1) + root))


def rock(x, y):
    n = noise(x, y, 5) * 0.5 + noise(x // 8, y // 8, 6) * 0.5
    return lerp((96, 90, 84, 255), (150, 142, 130, 255), n)


def hill_height(x, y):
    """0..1: a round hill in the middle of a 33 x 33 map, sinking below the courtyard at its rim."""
    d = math.hypot(x - 16, y - 12) / 16.0
    return max(0.0, 1.0 - d * d) * (0.8 + 0.2 * noise(x, y, 7))


def terrain_heights(x, y):
    h = hill_height(x, y) * 255
    return (h, h, h, 255)


def terrain_kinds(x, y):
    """Rock on the upper slopes, grass below."""
    k = 255 if hill_height(x, y) > 0.55 else 0
    return (k, k, k, 255)


def ripples(x, y):
    """A normal map of soft waves that tiles."""
    u = math.sin(x / 64.0 * 2 * math.pi * 3) * 0.5 + math.sin((x + y) / 64.0 * 2 * math.pi * 2) * 0.5
    v = math.cos(y / 64.0 * 2 * math.pi * 3) * 0.5 + math.cos((x - y) / 64.0 * 2 * math.pi * 2) * 0.5
    return (128 + u * 60, 128 + v * 60, 255, 255)


# --- WAV -----------------------------------------------------------------------------------------

def write_hum(name, seconds=1.0, rate=22050):
    """A soft hum of two tones that swells once a second; every part completes whole cycles in the
    file's length, so that looping it leaves no click."""
    frames = bytearray()
    count = int(seconds * rate)
    for i in range(count):
        t = i / rate
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * t / seconds)
        value = swell * (0.22 * math.sin(2 * math.pi * 220 * t) + 0.12 * math.sin(2 * math.pi * 330 * t))
        frames.extend(struct.pack("<h", int(value * 32767)))
    with wave.open(os.path.join(ASSETS, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def main():
    os.makedirs(ASSETS, exist_ok=True)
    write_png("rock.png", 64, 64, rock)
    write_png("terrain_heights.png", 33, 33, terrain_heights)
    write_png("terrain_kinds.png", 33, 33, terrain_kinds)
    write_png("ripples.png", 64, 64, ripples)
    write_png("grass.png", 64, 64, grass)
    write_png("crate.png", 64, 64, crate)
    write_png("glow.png", 64, 64, glow)
    for face in ("left", "right", "back"):
        write_png("sky_%s.png" % face, 64, 64, sky_side(False))
    write_png("sky_front.png", 64, 64, sky_side(True))
    write_png("sky_top.png", 16, 16, sky_top)
    write_png("sky_bottom.png", 16, 16, sky_bottom)
    ground()
    crate_mesh()
    pillar()
    character()
    write_hum("hum.wav")


if __name__ == "__main__":
    main()
