#!/usr/bin/env python3
"""Draws the demo service's pictures (avatars, photos, world-record and cover pictures) as small
PNG files under resources/demo/. Uses the standard library only; run it again to redraw them:

    python3 service/tools/make_demo_pictures.py [output-folder]
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        prev = (0, 0, 0)
        row = bytearray([1])  # "Sub" filter: each byte minus the one to its left
        for x in range(width):
            r, g, b = (max(0, min(255, int(c))) for c in pixel(x, y))
            row += bytes(((r - prev[0]) & 255, (g - prev[1]) & 255, (b - prev[2]) & 255))
            prev = (r, g, b)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", raw))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def quantize(c, step=6):
    # Coarse steps keep the files small.
    return tuple((int(v) // step) * step for v in c)


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return (r * 255, g * 255, b * 255)


def avatar(index):
    base = hsv((index * 0.137) % 1.0, 0.45, 0.92)
    dark = hsv((index * 0.137) % 1.0, 0.55, 0.55)

    def px(x, y):
        if index == 0:  # the anonymous picture: grey
            bg, fg = (205, 208, 212), (150, 154, 160)
        else:
            bg, fg = base, (250, 250, 250)
        head = (x - 48) ** 2 + (y - 38) ** 2 < 17 ** 2
        body = (x - 48) ** 2 / 30 ** 2 + (y - 92) ** 2 / 28 ** 2 < 1
        if head or body:
            return fg
        return quantize(mix(bg, dark if index else (180, 184, 190), y / 140))

    return 96, 96, px


def scene(kind):
    w, h = 320, 200

    def sky(y, top, bottom):
        return mix(top, bottom, y / (h * 0.6))

    def px(x, y):
        if kind == "lake":
            if y > 120:
                ripple = 8 * math.sin(x / 9 + y / 3)
                return quantize(mix((70, 140, 170), (30, 90, 120), (y - 120) / 80 + ripple / 100))
            hill = 95 + 18 * math.sin(x / 40) + 8 * math.sin(x / 13)
            if y > hill:
                return quantize(mix((80, 130, 90), (50, 100, 70), (y - hill) / 30))
            return quantize(sky(y, (150, 200, 235), (225, 240, 250)))
        if kind == "mountain":
            peak = min(abs(x - 110) * 1.1 + 40, abs(x - 230) * 0.9 + 70)
            if y > peak:
                snow = y < peak + 18 and peak < 80
                return (240, 242, 245) if snow else quantize(mix((100, 110, 130), (60, 70, 90), (y - peak) / 120))
            return quantize(sky(y, (120, 170, 220), (210, 225, 240)))
        if kind == "city":
            bx = x // 28
            height = 60 + (bx * 37) % 80
            if y > h - height:
                window = (x % 28) in range(6, 12) and (y % 16) in range(4, 10) and (bx + y // 16) % 3
                return (250, 220, 120) if window else quantize(mix((60, 70, 95), (35, 40, 60), y / h))
            return quantize(sky(y, (25, 35, 80), (90, 70, 120)))
        if kind == "food":
            d = math.hypot(x - 160, y - 100)
            if d < 70:
                spot = math.sin(x / 5) * math.sin(y / 5) > 0.55
                return (150, 50, 30) if spot else quantize(mix((215, 120, 60), (170, 80, 40), d / 70))
            if d < 86:
                return (245, 245, 240)
            return quantize(mix((200, 170, 130), (160, 120, 90), y / h))
        if kind == "flower":
            for cx, cy, hue in ((80, 90, 0.95), (170, 70, 0.08), (250, 110, 0.85)):
                a = math.atan2(y - cy, x - cx)
                r = math.hypot(x - cx, y - cy)
                if r < 10:
                    return (250, 210, 60)
                if r < 26 + 10 * math.cos(5 * a):
                    return quantize(hsv(hue, 0.55, 0.95))
            if y > 150:
                return quantize(mix((90, 150, 80), (60, 110, 60), (y - 150) / 50))
            return quantize(mix((200, 230, 200), (160, 210, 170), y / 150))
        if kind == "sunset":
            if math.hypot(x - 160, y - 120) < 34 and y < 140:
                return (255, 200, 90)
            if y > 140:
                return quantize(mix((120, 60, 70), (40, 30, 60), (y - 140) / 60))
            return quantize(mix((255, 150, 80), (120, 60, 130), (140 - y) / 140))
        if kind == "snow":
            flake = (x * 7 + y * 13) % 97 == 0 or (x * 11 + y * 5) % 131 == 0
            if flake:
                return (255, 255, 255)
            if y > 140 + 10 * math.sin(x / 30):
                return quantize(mix((235, 240, 248), (205, 215, 230), (y - 140) / 60))
            return quantize(mix((160, 180, 210), (215, 225, 240), y / 140))
        if kind == "beach":
            shore = 120 + 10 * math.sin(x / 25)
            if y > shore + 20:
                return quantize(mix((235, 215, 170), (220, 195, 150), (y - shore) / 80))
            if y > shore:
                return (250, 250, 250) if (y - shore) < 4 else quantize(mix((60, 170, 190), (120, 200, 200), (y - shore) / 20))
            if y > 90:
                return quantize(mix((40, 140, 190), (60, 170, 190), (y - 90) / 30))
            return quantize(sky(y, (110, 185, 240), (200, 235, 250)))
        return (128, 128, 128)

    return w, h, px


def world(index):
    w, h = 240, 160
    hue = (index * 0.1 + 0.02) % 1.0

    def px(x, y):
        base = quantize(mix(hsv(hue, 0.5, 0.85), hsv(hue, 0.6, 0.45), (x + y) / (w + h)))
        cx, cy = 120, 80
        shape = index % 4
        if shape == 0 and abs(x - cx) + abs(y - cy) < 40:
            return (255, 245, 220)
        if shape == 1 and math.hypot(x - cx, y - cy) < 38 and math.hypot(x - cx - 12, y - cy + 8) > 30:
            return (255, 245, 220)
        if shape == 2 and abs(x - cx) < 8 + (y - 40) * 0.4 and 40 < y < 120:
            return (255, 245, 220)
        if shape == 3 and (abs(x - cx) < 36 and abs(y - cy) < 8 or abs(y - cy) < 36 and abs(x - cx) < 8):
            return (255, 245, 220)
        return base

    return w, h, px


def cover(kind):
    if kind == "topic":
        w, h = 320, 120

        def px(x, y):
            for cx in (60, 160, 260):
                if math.hypot((x - cx) / 1.2, y - 62) < 28:
                    return quantize(mix((240, 60, 40), (190, 30, 30), abs(x - cx) / 34))
                if abs(x - cx) < 2 and y < 34:
                    return (230, 200, 120)
                if abs(x - cx) < 10 and 88 < y < 100:
                    return (250, 210, 80)
            return quantize(mix((40, 20, 60), (90, 30, 60), y / h))

        return w, h, px
    w, h = 320, 568

    def px(x, y):
        if kind == "bg1":
            star = (x * 31 + y * 17) % 211 == 0
            if star and y < 380:
                return (255, 255, 240)
            if math.hypot(x - 240, y - 110) < 26:
                return (250, 240, 200)
            return quantize(mix((15, 25, 70), (60, 90, 150), y / h))
        return quantize(mix((250, 190, 140), (90, 150, 210), y / h))

    return w, h, px


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "demo")
    os.makedirs(out, exist_ok=True)
    jobs = {}
    for i in range(13):
        jobs["yvavatr_%02d.png" % i] = avatar(i)
    for kind in ("lake", "mountain", "city", "food", "flower", "sunset", "snow", "beach"):
        jobs["yvphoto_%s.png" % kind] = scene(kind)
    for i in range(1, 11):
        jobs["yvworld_%02d.png" % i] = world(i)
    for kind in ("bg1", "bg2", "topic"):
        jobs["yvcover_%s.png" % kind] = cover(kind)
    for name, (w, h, px) in sorted(jobs.items()):
        write_png(os.path.join(out, name), w, h, px)
    total = sum(os.path.getsize(os.path.join(out, n)) for n in jobs)
    print("%d pictures, %d bytes" % (len(jobs), total))


if __name__ == "__main__":
    main()
