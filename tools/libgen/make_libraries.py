#!/usr/bin/env python3
"""Builds the shipped System libraries from their readable sources.

    python3 tools/libgen/make_libraries.py [OUTPUT-FOLDER]

reads patterns.txt, symbols.txt, rasters.txt and brushes.txt beside this
script and writes Tarnwick.Pat, Tarnwick.Sym, Tarnwick.Rsf and the brush
bitmaps PSHADE1.bmp ... GRANITE.bmp into OUTPUT-FOLDER (resources/System
unless given). The output is deterministic, so the committed files change
only when a source changes.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MAX_SEGMENTS = 50
LAST_INDEX = 1000


def fail(where, why):
    sys.exit(f"{where}: {why}")


def circle(cx, cy, r, n):
    pts = []
    for i in range(n + 1):
        a = 2 * math.pi * i / n
        pts.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    segs = []
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        if (x1, y1) != (x2, y2):
            segs.append((x1, y1, x2, y2))
    return segs


def octagon(cx, cy, r):
    """A small circle on the integer grid: an octagon (a diamond for r = 1)."""
    h = int(math.floor(r * 0.4142 + 0.5))
    if h == 0:
        pts = [(r, 0), (0, r), (-r, 0), (0, -r), (r, 0)]
    else:
        pts = [(r, h), (h, r), (-h, r), (-r, h), (-r, -h), (-h, -r), (h, -r), (r, -h), (r, h)]
    return [(cx + a[0], cy + a[1], cx + b[0], cy + b[1]) for a, b in zip(pts, pts[1:])]


def disc(cx, cy, r):
    """A filled disc: lines one unit apart (both ways from radius 3 on) with
    its outline."""
    segs = []
    for dy in range(-r, r + 1):
        half = int(math.floor(math.sqrt(max(r * r - dy * dy, 0)) + 0.5))
        segs.append((cx - half, cy + dy, cx + half, cy + dy))
        if r >= 3:
            segs.append((cx + dy, cy - half, cx + dy, cy + half))
    return segs + circle(cx, cy, r, 8 if r <= 2 else 12)


def parse_shapes(path, kind):
    """Returns {number: (name, cell or None, [segments], [fills])}."""
    items = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            where = f"{os.path.basename(path)}:{lineno}"
            if not line:
                continue
            words = line.split()
            op, args = words[0], words[1:]
            if op == kind:
                number = int(args[0])
                if number < 1 or number > LAST_INDEX or number in items:
                    fail(where, f"bad or repeated number {number}")
                current = {"name": " ".join(args[1:]), "cell": None, "segs": [], "fills": []}
                items[number] = current
                continue
            if current is None:
                fail(where, "shape before the first " + kind)
            v = [int(a) for a in args]
            segs = current["segs"]
            if op == "cell":
                current["cell"] = (v[0], v[1])
            elif op == "line":
                segs.append(tuple(v))
            elif op == "dot":
                segs.append((v[0], v[1], v[0], v[1]))
            elif op == "poly":
                pts = list(zip(v[0::2], v[1::2]))
                segs.extend((a[0], a[1], b[0], b[1]) for a, b in zip(pts, pts[1:]))
            elif op == "circle":
                if kind == "pattern" and len(v) == 3:
                    segs.extend(octagon(v[0], v[1], v[2]))
                else:
                    segs.extend(circle(v[0], v[1], v[2], v[3] if len(v) > 3 else 12))
            elif op == "fill":
                segs.extend(disc(v[0], v[1], v[2]))
                current["fills"].append((v[0], v[1], v[2]))
            elif op == "rays":
                cx, cy, r1, r2, n = v
                for i in range(n):
                    a = math.pi / 2 - 2 * math.pi * i / n
                    segs.append((round(cx + r1 * math.cos(a)), round(cy + r1 * math.sin(a)),
                                 round(cx + r2 * math.cos(a)), round(cy + r2 * math.sin(a))))
            elif op == "rhomb":
                cx, cy, w, h = v
                pts = [(cx - w, cy), (cx, cy + h), (cx + w, cy), (cx, cy - h), (cx - w, cy)]
                segs.extend((a[0], a[1], b[0], b[1]) for a, b in zip(pts, pts[1:]))
            elif op == "tri":
                cx, cy, s = v
                pts = [(cx - s, cy - s), (cx + s, cy - s), (cx, cy + s), (cx - s, cy - s)]
                segs.extend((a[0], a[1], b[0], b[1]) for a, b in zip(pts, pts[1:]))
            elif op == "plus":
                cx, cy, s = v
                segs += [(cx - s, cy, cx + s, cy), (cx, cy - s, cx, cy + s)]
            elif op == "cross":
                cx, cy, s = v
                segs += [(cx - s, cy - s, cx + s, cy + s), (cx - s, cy + s, cx + s, cy - s)]
            elif op == "vee":
                cx, cy, s = v
                segs += [(cx - s, cy + s, cx, cy - s), (cx, cy - s, cx + s, cy + s)]
            else:
                fail(where, f"unknown shape '{op}'")
            if len(segs) > MAX_SEGMENTS:
                fail(where, f"more than {MAX_SEGMENTS} segments in {kind} '{current['name']}'")
            for s in segs:
                if any(c < -128 or c > 127 for c in s):
                    fail(where, "coordinate out of range")
    return items


def pattern_library(patterns):
    data = bytearray(206 * (LAST_INDEX + 1))
    for number, p in patterns.items():
        if p["cell"] is None:
            fail("patterns.txt", f"pattern {number} has no cell")
        w, h = p["cell"]
        for s in p["segs"]:
            if min(s) < 0 or max(s[0], s[2]) > 15 or max(s[1], s[3]) > 14 or max(s[0], s[2]) > w or max(s[1], s[3]) > h:
                fail("patterns.txt", f"pattern {number} '{p['name']}': segment {s} outside its cell")
        rec = struct.pack("<HHH", len(p["segs"]), w, h)
        rec += b"".join(struct.pack("<4b", *s) for s in p["segs"])
        rec += bytes(206 - len(rec))
        data[number * 206:(number + 1) * 206] = rec
    return bytes(data)


def symbol_library(symbols):
    data = bytearray(202 * (LAST_INDEX + 1))
    for number, s in symbols.items():
        for g in s["segs"]:
            if min(g) < -10 or max(g) > 10:
                fail("symbols.txt", f"symbol {number} '{s['name']}': segment {g} off the grid")
        rec = struct.pack("<H", len(s["segs"]))
        rec += b"".join(struct.pack("<4b", *g) for g in s["segs"])
        rec += bytes(202 - len(rec))
        data[number * 202:(number + 1) * 202] = rec
    return bytes(data)


def raster_of(symbol):
    """A 64 x 64 picture (rows of booleans, True = ink) of a vector symbol."""
    ink = [[False] * 64 for _ in range(64)]
    scale = 60 / 20.0

    def to_px(x, y):
        return 32 + x * scale, 32 - y * scale

    def stamp(px, py, r):
        for yy in range(int(py - r) - 1, int(py + r) + 2):
            for xx in range(int(px - r) - 1, int(px + r) + 2):
                if 0 <= xx < 64 and 0 <= yy < 64 and (xx + 0.5 - px) ** 2 + (yy + 0.5 - py) ** 2 <= r * r:
                    ink[yy][xx] = True

    for x1, y1, x2, y2 in symbol["segs"]:
        a, b = to_px(x1, y1), to_px(x2, y2)
        steps = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) * 2))
        for i in range(steps + 1):
            t = i / steps
            stamp(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, 1.6)
    for cx, cy, r in symbol["fills"]:
        px, py = to_px(cx, cy)
        stamp(px, py, r * scale + 1)
    return ink


def raster_library(symbols, path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] != "raster" or "from" not in words:
                fail(f"rasters.txt:{lineno}", "expected 'raster NAME from NUMBER'")
            k = words.index("from")
            name = " ".join(words[1:k])
            number = int(words[k + 1])
            if number not in symbols:
                fail(f"rasters.txt:{lineno}", f"no symbol {number}")
            entries.append((name, raster_of(symbols[number])))
    entries.sort(key=lambda e: e[0].casefold())
    out = bytearray()
    for name, ink in entries:
        raw = name.encode("cp1252")
        out += struct.pack("<i", len(raw)) + raw
        for row in ink:
            for byte in range(8):
                v = 0
                for bit in range(8):
                    if not row[byte * 8 + bit]:  # 1 bits are white background
                        v |= 0x80 >> bit
                out.append(v)
    return bytes(out)


def mono_bmp(rows):
    """A 1-bit BMP with the colours black (0, ink) and white (1)."""
    h, w = len(rows), len(rows[0])
    stride = ((w + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, c in enumerate(row):
            if c != "#":
                line[x // 8] |= 0x80 >> (x % 8)
        pixels += line
    offset = 14 + 40 + 8
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(pixels), 3780, 3780, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    return header + info + palette + bytes(pixels)


def brushes(path):
    out = {}
    name = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#") and not set(line) <= set("#."):
                continue
            if line.startswith("brush "):
                name = line.split()[1]
                out[name] = []
            elif name and set(line) <= set("#."):
                out[name].append(line)
    for n, rows in out.items():
        if len(rows) != 8 or any(len(r) != 8 for r in rows):
            fail("brushes.txt", f"brush {n} is not 8 x 8")
    return out


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    print(f"wrote {path} ({len(data)} bytes)")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources", "System")
    os.makedirs(out, exist_ok=True)
    patterns = parse_shapes(os.path.join(HERE, "patterns.txt"), "pattern")
    symbols = parse_shapes(os.path.join(HERE, "symbols.txt"), "symbol")
    write(os.path.join(out, "Tarnwick.Pat"), pattern_library(patterns))
    write(os.path.join(out, "Tarnwick.Sym"), symbol_library(symbols))
    write(os.path.join(out, "Tarnwick.Rsf"), raster_library(symbols, os.path.join(HERE, "rasters.txt")))
    for name, rows in brushes(os.path.join(HERE, "brushes.txt")).items():
        write(os.path.join(out, name + ".bmp"), mono_bmp(rows))


if __name__ == "__main__":
    main()
