#!/usr/bin/env python3
"""Writes the game's own surface textures to assets/textures/ and UI sprites to assets/ui/.

Every image is drawn here from stripes, shapes and a fixed-seed noise source, so the output
is the same on every run. Surface textures tile seamlessly (the noise wraps around the
edges); sprites are white shapes on transparency, anti-aliased, for the UI to tint.
Standard library only (PNG through zlib and struct):
    python3 scripts/make-textures.py [ASSETS_DIR]
"""
import math
import os
import struct
import sys
import zlib

TEXTURE_SIZE = 128
SPRITE_SIZE = 64


class Noise:
    """Deterministic numbers in [0, 1) (a linear congruential generator)."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x80000000


class TiledNoise:
    """Smooth value noise on a cells × cells lattice that wraps, so a texture tiles."""

    def __init__(self, seed, cells):
        rng = Noise(seed)
        self.cells = cells
        self.grid = [[rng.next() for _ in range(cells)] for _ in range(cells)]

    def at(self, u, v):
        """Noise at (u, v) in texture units [0, 1)."""
        x, y = u * self.cells, v * self.cells
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g, n = self.grid, self.cells
        a = g[y0 % n][x0 % n] + (g[y0 % n][(x0 + 1) % n] - g[y0 % n][x0 % n]) * fx
        b = g[(y0 + 1) % n][x0 % n] + (g[(y0 + 1) % n][(x0 + 1) % n] - g[(y0 + 1) % n][x0 % n]) * fx
        return a + (b - a) * fy


def fractal(layers, u, v):
    """Octaves of TiledNoise summed with halving weights, in [0, 1]."""
    total, weight, norm = 0.0, 1.0, 0.0
    for layer in layers:
        total += layer.at(u, v) * weight
        norm += weight
        weight *= 0.5
    return total / norm


def write_png(path, width, height, rows, alpha):
    """rows: a list of `height` lists of (r, g, b[, a]) tuples with channels 0..255."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for px in row:
            raw.extend(bytes(px[:4] if alpha else px[:3]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp8(v):
    return max(0, min(255, int(round(v))))


def texture(path, shade):
    """shade(u, v) -> (r, g, b) in 0..1 for texel centres."""
    n = TEXTURE_SIZE
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            r, g, b = shade((x + 0.5) / n, (y + 0.5) / n)
            row.append((clamp8(r * 255), clamp8(g * 255), clamp8(b * 255)))
        rows.append(row)
    write_png(path, n, n, rows, alpha=False)


def speckle(seed):
    """Per-texel grain in [0, 1) that wraps with the texture."""
    rng = Noise(seed)
    grid = [[rng.next() for _ in range(TEXTURE_SIZE)] for _ in range(TEXTURE_SIZE)]
    return lambda u, v: grid[int(v * TEXTURE_SIZE) % TEXTURE_SIZE][int(u * TEXTURE_SIZE) % TEXTURE_SIZE]


def asphalt():
    layers = [TiledNoise(11, 4), TiledNoise(12, 16)]
    grain = speckle(13)

    def shade(u, v):
        k = 0.17 + 0.06 * fractal(layers, u, v) + 0.08 * grain(u, v)
        if grain(v, u) > 0.97:
            k += 0.18  # a light stone in the mix
        return k, k, k * 1.04

    return shade


def concrete():
    layers = [TiledNoise(21, 4), TiledNoise(22, 16), TiledNoise(23, 32)]
    grain = speckle(24)

    def shade(u, v):
        k = 0.58 + 0.12 * fractal(layers, u, v) + 0.04 * grain(u, v)
        # One slab per tile: a dark joint along two edges.
        if u < 1.5 / TEXTURE_SIZE or v < 1.5 / TEXTURE_SIZE:
            k *= 0.55
        return k, k * 0.99, k * 0.95

    return shade


def gravel():
    layers = [TiledNoise(31, 8), TiledNoise(32, 32)]
    rng = Noise(33)
    stones = [(rng.next(), rng.next(), 0.012 + 0.025 * rng.next(), 0.7 + 0.6 * rng.next()) for _ in range(140)]

    def shade(u, v):
        k = 0.8 + 0.4 * fractal(layers, u, v)
        r, g, b = 0.42 * k, 0.33 * k, 0.22 * k
        for sx, sy, radius, tone in stones:
            dx = min(abs(u - sx), 1 - abs(u - sx))
            dy = min(abs(v - sy), 1 - abs(v - sy))
            if dx * dx + dy * dy < radius * radius:
                edge = 1 - math.sqrt(dx * dx + dy * dy) / radius
                lit = tone * (0.75 + 0.25 * edge)
                return 0.55 * lit, 0.52 * lit, 0.47 * lit
        return r, g, b

    return shade


def hazard():
    def shade(u, v):
        # 45° stripes, two per tile, so neighbouring tiles continue them.
        phase = (u + v) * 2 % 1.0
        if phase < 0.5:
            return 0.95, 0.78, 0.08
        return 0.08, 0.08, 0.08

    return shade


def crate():
    layers = [TiledNoise(41, 8), TiledNoise(42, 32)]

    def shade(u, v):
        plank = int(v * 4)  # four boards across the face
        grain = 0.5 + 0.5 * math.sin((u * 3 + fractal(layers, u, v + plank * 0.31) * 2.5 + plank) * math.tau * 2)
        k = 0.78 + 0.14 * grain - 0.05 * (plank % 2)
        r, g, b = 0.72 * k, 0.52 * k, 0.30 * k
        inside = v * 4 - plank
        if inside < 0.05 or inside > 0.95:
            r, g, b = r * 0.45, g * 0.45, b * 0.45  # gap between boards
        if u < 0.06 or u > 0.94:
            r, g, b = r * 0.8, g * 0.8, b * 0.8  # the frame's end grain
        return r, g, b

    return shade


def corrugated():
    layers = [TiledNoise(51, 4), TiledNoise(52, 16)]

    def shade(u, v):
        ridge = 0.5 + 0.5 * math.cos(u * 8 * math.tau)  # eight ridges per tile
        k = 0.45 + 0.35 * ridge + 0.06 * fractal(layers, u, v)
        return 0.80 * k, 0.84 * k, 0.88 * k

    return shade


def grass():
    layers = [TiledNoise(61, 4), TiledNoise(62, 16), TiledNoise(63, 64)]
    grain = speckle(64)

    def shade(u, v):
        k = 0.7 + 0.4 * fractal(layers, u, v) + 0.15 * grain(u, v)
        return 0.24 * k, 0.52 * k, 0.16 * k

    return shade


# ---- sprites ------------------------------------------------------------------------------


def sprite(path, inside):
    """inside(x, y) -> bool with x, y in [-1, 1] (y up); 4 × 4 samples per pixel for the edge."""
    n = SPRITE_SIZE
    rows = []
    for py in range(n):
        row = []
        for px in range(n):
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    x = (px + (sx + 0.5) / 4) / n * 2 - 1
                    y = 1 - (py + (sy + 0.5) / 4) / n * 2
                    hits += 1 if inside(x, y) else 0
            # White everywhere, so mipmaps and the tint never darken the edges.
            row.append((255, 255, 255, clamp8(hits * 255 / 16)))
        rows.append(row)
    write_png(path, n, n, rows, alpha=True)


def circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(x, y, cx, cy, r0, r1):
    d = (x - cx) ** 2 + (y - cy) ** 2
    return r0 * r0 <= d <= r1 * r1


def box(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def round_button(x, y):
    return circle(x, y, 0, 0, 0.78) or ring(x, y, 0, 0, 0.86, 0.96)


def arrow(x, y):
    return box(x, y, -0.8, -0.22, 0.15, 0.22) or triangle(x, y, (0.05, 0.6), (0.85, 0), (0.05, -0.6))


def hook(x, y):
    eye = ring(x, y, 0, 0.68, 0.12, 0.24)
    shank = box(x, y, -0.08, -0.1, 0.08, 0.46)
    bowl = ring(x, y, -0.2, -0.2, 0.24, 0.4) and y < -0.1
    tip = triangle(x, y, (-0.6, -0.2), (-0.36, -0.2), (-0.48, 0.15))
    return eye or shank or bowl or tip


def light(x, y):
    bulb = circle(x, y, 0, 0.15, 0.45)
    base = box(x, y, -0.22, -0.62, 0.22, -0.28)
    rays = False
    for k in range(5):
        a = math.pi * (0.1 + 0.2 * k)
        d = x * math.cos(a) + y * math.sin(a)
        across = abs(-x * math.sin(a) + y * math.cos(a))
        rays = rays or (0.62 <= d - 0.15 * math.sin(a) <= 0.9 and across < 0.06)
    return bulb or base or rays


def indicator(x, y):
    left = triangle(x, y, (-0.95, 0), (-0.2, 0.55), (-0.2, -0.55))
    right = triangle(x, y, (0.95, 0), (0.2, 0.55), (0.2, -0.55))
    return left or right


def trailer(x, y):
    body = box(x, y, -0.55, -0.2, 0.9, 0.45)
    bar = box(x, y, -0.92, -0.14, -0.55, -0.06)
    wheels = circle(x, y, 0.05, -0.32, 0.2) or circle(x, y, 0.5, -0.32, 0.2)
    hub = circle(x, y, 0.05, -0.32, 0.07) or circle(x, y, 0.5, -0.32, 0.07)
    return (body or bar or wheels) and not hub


def camera(x, y):
    body = box(x, y, -0.85, -0.5, 0.85, 0.4)
    bump = box(x, y, -0.3, 0.4, 0.3, 0.6)
    lens = ring(x, y, 0, -0.05, 0.2, 0.32)
    return (body or bump) and not lens


def pedal(x, y):
    plate = box(x, y, -0.5, -0.85, 0.5, 0.85)
    ribs = any(abs(y - r) < 0.06 for r in (-0.5, -0.17, 0.17, 0.5)) and abs(x) < 0.35
    return plate and not ribs


def crane_icon(x, y):
    base = box(x, y, -0.8, -0.85, 0.2, -0.6)
    tower = box(x, y, -0.55, -0.6, -0.35, 0.5)
    # The boom: a thick line from the tower top out to the right.
    ax, ay, bx, by = -0.45, 0.45, 0.85, 0.75
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    boom = (x - ax - t * (bx - ax)) ** 2 + (y - ay - t * (by - ay)) ** 2 < 0.07**2
    cable = abs(x - 0.7) < 0.025 and -0.1 < y < 0.72
    block = box(x, y, 0.6, -0.3, 0.8, -0.1)
    return base or tower or boom or cable or block


def star(x, y):
    # Five points, outer radius 0.95, inner 0.4; inside when inside any of the ten triangles
    # fanned from the centre.
    pts = []
    for i in range(10):
        r = 0.95 if i % 2 == 0 else 0.4
        a = math.pi / 2 + i * math.pi / 5
        pts.append((r * math.cos(a), r * math.sin(a) - 0.05))
    return any(triangle(x, y, (0, -0.05), pts[i], pts[(i + 1) % 10]) for i in range(10))


def pause(x, y):
    return box(x, y, -0.5, -0.6, -0.15, 0.6) or box(x, y, 0.15, -0.6, 0.5, 0.6)


def tick(x, y):
    def thick(ax, ay, bx, by, w):
        t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
        return (x - ax - t * (bx - ax)) ** 2 + (y - ay - t * (by - ay)) ** 2 < w * w

    return thick(-0.7, 0.0, -0.2, -0.5, 0.14) or thick(-0.2, -0.5, 0.75, 0.6, 0.14)


TEXTURES = {
    "asphalt": asphalt,
    "concrete": concrete,
    "gravel": gravel,
    "hazard_stripes": hazard,
    "crate_planks": crate,
    "corrugated_metal": corrugated,
    "grass": grass,
}

SPRITES = {
    "round_button": round_button,
    "arrow": arrow,
    "hook": hook,
    "light": light,
    "indicator": indicator,
    "trailer": trailer,
    "camera": camera,
    "pedal": pedal,
    "crane_icon": crane_icon,
    "star": star,
    "pause": pause,
    "tick": tick,
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    for name, make in TEXTURES.items():
        texture(os.path.join(root, "textures", name + ".png"), make())
    for name, inside in SPRITES.items():
        sprite(os.path.join(root, "ui", name + ".png"), inside)


if __name__ == "__main__":
    main()
