#!/usr/bin/env python3
"""Draws the pictures of the two bundled skins (PNG, no libraries needed).

Run once after changing a colour; the PNGs are committed beside skin.ini."""
import math
import struct
import zlib
from pathlib import Path


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def noise(x, y):
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = (n ^ (n >> 13)) * 1274126177 & 0xFFFFFFFF
    return ((n >> 16) & 0xFF) / 255.0


def skin(folder, top, bottom, accent, text):
    f = Path(folder)
    # Brushed-metal background for windows.
    png(f / "background.png", 587, 572,
        lambda x, y: mix(top, bottom, y / 571) + (255,) if False else
        tuple(min(255, max(0, c + int((noise(x, y // 3) - 0.5) * 10))) for c in mix(top, bottom, y / 571)) + (255,))
    # Buttons: a soft vertical gradient with a 1-pixel rim, normal and pressed.
    def button(pressed):
        def px(x, y):
            rim = x == 0 or y == 0 or x == 63 or y == 23
            t = y / 23
            base = mix(mix(accent, (255, 255, 255), 0.35), accent, t) if not pressed else mix(accent, mix(accent, (0, 0, 0), 0.3), t)
            return (mix(base, (0, 0, 0), 0.45) if rim else base) + (255,)
        return px
    png(f / "button.png", 64, 24, button(False))
    png(f / "button_down.png", 64, 24, button(True))
    # Slider handle: a round knob with a highlight.
    def knob(x, y):
        dx, dy = x - 8.5, y - 8.5
        d = math.hypot(dx, dy)
        if d > 8.5:
            return (0, 0, 0, 0)
        light = max(0.0, 1.0 - math.hypot(dx + 3, dy + 3) / 9)
        c = mix(accent, (255, 255, 255), light * 0.7)
        if d > 7.5:
            c = mix(c, (0, 0, 0), 0.5)
        return c + (255,)
    png(f / "slider_handle.png", 18, 18, knob)
    # Groove for sliders and track bars.
    png(f / "slider_groove.png", 64, 6,
        lambda x, y: mix(mix(bottom, (0, 0, 0), 0.6), mix(top, (0, 0, 0), 0.2), y / 5) + (255,))
    # Banner at the bottom of the main window.
    def banner(x, y):
        t = x / 467
        c = mix(accent, bottom, t)
        wave = 30 + 14 * math.sin(x / 18.0) * math.exp(-((x - 234) / 160.0) ** 2)
        if abs(y - wave) < 1.2:
            c = mix(c, text, 0.9)
        return c + (255,)
    png(f / "banner.png", 468, 60, banner)


skin("vizezir", (62, 66, 74), (24, 26, 30), (214, 122, 34), (240, 236, 228))
skin("vuvidore", (28, 52, 60), (8, 18, 24), (46, 176, 160), (222, 246, 240))
