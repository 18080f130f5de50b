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


# 5 x 7 block letters for the banner.
GLYPHS = {
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    " ": ["00000"] * 7,
}


def lettering(words, left, top, scale):
    """The pixels lit by `words` drawn at (left, top), each font pixel scale x scale."""
    lit = set()
    for i, ch in enumerate(words):
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            lit.add((left + (i * 6 + gx) * scale + dx, top + gy * scale + dy))
    return lit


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
    # Banner at the bottom of the main window: the name in block letters and a string's swell.
    lit = lettering("ZESTRANO 3", 16, 16, 4)

    def banner(x, y):
        t = x / 467
        c = mix(accent, bottom, t)
        wave = 30 + 14 * math.sin(x / 18.0) * math.exp(-((x - 370) / 70.0) ** 2)
        if x > 262 and abs(y - wave) < 1.2:
            c = mix(c, text, 0.9)
        if (x, y) in lit:
            c = mix(text, (255, 255, 255), 0.3)
        elif (x - 2, y - 2) in lit:
            c = mix(c, (0, 0, 0), 0.45)
        return c + (255,)
    png(f / "banner.png", 468, 60, banner)
    # Check boxes and radio buttons, 13 x 13: a sunken well, lit with the accent when on.
    well = mix(bottom, (0, 0, 0), 0.35)
    rim = mix(accent, (0, 0, 0), 0.2)

    def check(on):
        ticks = {(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)}

        def px(x, y):
            if x in (0, 12) or y in (0, 12):
                return rim + (255,)
            if on and ((x, y) in ticks or (x, y - 1) in ticks):
                return mix(text, (255, 255, 255), 0.5) + (255,)
            if on:
                return mix(mix(accent, (255, 255, 255), 0.25), accent, y / 12) + (255,)
            return mix(well, mix(bottom, (255, 255, 255), 0.08), y / 12) + (255,)
        return px
    png(f / "check_on.png", 13, 13, check(True))
    png(f / "check_off.png", 13, 13, check(False))

    def radio(on):
        def px(x, y):
            d = math.hypot(x - 6, y - 6)
            if d > 6.4:
                return (0, 0, 0, 0)
            if d > 5.3:
                return rim + (255,)
            if on and d < 3.2:
                return mix(mix(accent, (255, 255, 255), 0.45), accent, d / 3.2) + (255,)
            return well + (255,)
        return px
    png(f / "radio_on.png", 13, 13, radio(True))
    png(f / "radio_off.png", 13, 13, radio(False))

    # Arrows for the drop-down lists and the slot move buttons, 9 x 6.
    def arrow(up):
        def px(x, y):
            row = 5 - y if up else y
            inside = abs(x - 4) <= 4 - row * 0.8
            return (text + (255,)) if inside else (0, 0, 0, 0)
        return px
    png(f / "arrow_up.png", 9, 6, arrow(True))
    png(f / "arrow_down.png", 9, 6, arrow(False))

    def side_arrow(left):
        def px(x, y):
            column = 5 - x if left else x
            inside = abs(y - 4) <= 4 - column * 0.8
            return (text + (255,)) if inside else (0, 0, 0, 0)
        return px
    png(f / "arrow_left.png", 6, 9, side_arrow(True))
    png(f / "arrow_right.png", 6, 9, side_arrow(False))


skin("vizezir", (62, 66, 74), (24, 26, 30), (214, 122, 34), (240, 236, 228))
skin("vuvidore", (28, 52, 60), (8, 18, 24), (46, 176, 160), (222, 246, 240))
