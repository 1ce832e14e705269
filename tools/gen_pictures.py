#!/usr/bin/python3
"""Draws the program's built-in pictures into resources/.

    /usr/bin/python3 tools/gen_pictures.py [resources-folder]

Writes
  background/simple/1.gif … 30.gif   16 x 16 pattern templates in pure red on black
                                     (the background renderer recolours the red)
  background/gif/…                   the 168 "Colorful" backgrounds (animated GIFs,
                                     still PNG and JPEG pictures)
  background/XC/1.gif … 22.gif       animated text-colouring textures
  background/XCZ/0.png … 19.png      gradient textures of the "JBZ" text colours
  lace/HHGGGNNN.bmp                  border strips, HH = height in pixels
  lace.json                          the built-in border names, in listing order
  layout/0.png … 13.png              the pictures of the 14 area-layout templates

Everything is drawn from code (no input files) and deterministically, so running the
script again gives the same files. Needs Pillow (python3-pil).
"""
import colorsys
import json
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

TAU = 2 * math.pi
GW, GH = 128, 64          # animated backgrounds
SW, SH = 256, 128         # still pictures
RED = (255, 0, 0)
BLACK = (0, 0, 0)

# ----------------------------------------------------------------------------- helpers


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def mix(a, b, t):
    return tuple(clamp8(a[i] + (b[i] - a[i]) * t) for i in range(3))


def scale(c, f):
    return tuple(clamp8(v * f) for v in c)


def hsv(h, s=1.0, v=1.0):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (clamp8(r * 255), clamp8(g * 255), clamp8(b * 255))


def cyclic(stops, t):
    """Colour at t (0..1, wrapping) along a closed ring of colour stops."""
    t = (t % 1.0) * len(stops)
    i = int(t)
    return mix(stops[i % len(stops)], stops[(i + 1) % len(stops)], t - i)


def ramp(stops, t):
    """Colour at t (0..1, clamped) along an open run of colour stops."""
    t = min(max(t, 0.0), 1.0) * (len(stops) - 1)
    i = min(int(t), len(stops) - 2)
    return mix(stops[i], stops[i + 1], t - i)


PALETTES = {
    "rainbow": [(255, 0, 0), (255, 140, 0), (255, 240, 0), (0, 220, 60), (0, 200, 255),
                (40, 80, 255), (200, 0, 255)],
    "fire": [(140, 0, 0), (255, 30, 0), (255, 140, 0), (255, 230, 40), (255, 140, 0),
             (255, 30, 0)],
    "ocean": [(0, 20, 100), (0, 90, 220), (0, 210, 255), (210, 255, 255), (0, 210, 255),
              (0, 90, 220)],
    "forest": [(0, 70, 20), (0, 170, 50), (150, 255, 0), (255, 240, 60), (150, 255, 0),
               (0, 170, 50)],
    "candy": [(110, 0, 170), (255, 0, 200), (255, 130, 210), (255, 230, 250), (255, 130, 210),
              (255, 0, 200)],
    "sunset": [(60, 0, 120), (220, 0, 120), (255, 90, 0), (255, 210, 0), (255, 90, 0),
               (220, 0, 120)],
    "ice": [(0, 60, 160), (80, 160, 255), (220, 245, 255), (120, 220, 255)],
    "gold": [(150, 80, 0), (255, 190, 20), (255, 250, 180), (255, 190, 20)],
    "lime": [(120, 255, 0), (255, 255, 0), (0, 255, 140), (255, 255, 0)],
    "neon": [(255, 0, 160), (140, 0, 255), (0, 120, 255), (0, 255, 220), (0, 120, 255),
             (140, 0, 255)],
}

COLOUR_PAIRS = [
    ((255, 40, 0), (255, 210, 0)),
    ((0, 90, 255), (0, 230, 255)),
    ((0, 200, 40), (220, 255, 0)),
    ((220, 0, 200), (255, 150, 230)),
    ((255, 255, 255), (255, 30, 60)),
    ((140, 0, 255), (0, 220, 255)),
    ((255, 120, 0), (160, 0, 60)),
]


def field(w, h, fn):
    """An RGB image whose pixel (x, y) is fn(x, y)."""
    img = Image.new("RGB", (w, h))
    img.putdata([fn(x, y) for y in range(h) for x in range(w)])
    return img


def smooth(w, h, draw_fn, k=3, bg=BLACK):
    """Draws at k times the size and scales down, for clean edges."""
    big = Image.new("RGB", (w * k, h * k), bg)
    draw_fn(big, ImageDraw.Draw(big), k)
    return big.resize((w, h), Image.Resampling.LANCZOS)


def glow(img, radius=2.0, strength=1.0):
    blurred = img.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        blurred = blurred.point(lambda v: clamp8(v * strength))
    return ImageChops.add(img, blurred)


def vgradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(top, bottom, y / max(h - 1, 1)))
    return img


def star_points(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_points(cx, cy, s):
    pts = []
    for i in range(48):
        a = i / 48 * TAU
        x = 16 * math.sin(a) ** 3
        y = 13 * math.cos(a) - 5 * math.cos(2 * a) - 2 * math.cos(3 * a) - math.cos(4 * a)
        pts.append((cx + x * s / 16, cy - y * s / 16))
    return pts


def save_gif(path, frames, duration=100, colours=64):
    """One palette for all frames (no flicker), no dithering (small files)."""
    w, h = frames[0].size
    strip = Image.new("RGB", (w, h * len(frames)))
    for i, f in enumerate(frames):
        strip.paste(f.convert("RGB"), (0, h * i))
    palette = strip.quantize(colors=colours, method=Image.Quantize.MEDIANCUT,
                             dither=Image.Dither.NONE)
    q = [f.convert("RGB").quantize(palette=palette, dither=Image.Dither.NONE) for f in frames]
    if len(q) == 1:
        q[0].save(path, format="GIF")
    else:
        q[0].save(path, format="GIF", save_all=True, append_images=q[1:], duration=duration,
                  loop=0, disposal=1)


def save_still(path, img):
    if path.endswith(".jpg"):
        img.convert("RGB").save(path, format="JPEG", quality=88, optimize=True)
    else:
        img.convert("RGB").save(path, format="PNG", optimize=True)


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    for folder in ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


# ------------------------------------------------------------------ simple templates


def simple_templates():
    """30 shapes for 16 x 16 cells; True marks a red pixel."""
    K = 8  # drawn 8 times larger, then thresholded: clean shapes without grey edges

    def shape(draw_fn):
        big = Image.new("L", (16 * K, 16 * K), 0)
        draw_fn(ImageDraw.Draw(big), K)
        small = big.resize((16, 16), Image.Resampling.BOX)
        return [[small.getpixel((x, y)) >= 128 for x in range(16)] for y in range(16)]

    def grid(fn):
        return [[bool(fn(x, y)) for x in range(16)] for y in range(16)]

    def box(d, k, x0, y0, x1, y1):
        d.rectangle([x0 * k, y0 * k, x1 * k - 1, y1 * k - 1], fill=255)

    def poly(pts):
        return lambda d, k: d.polygon([(x * k, y * k) for x, y in pts], fill=255)

    def arrow(direction):
        pts = [(2, 6), (9, 6), (9, 2), (15, 8), (9, 14), (9, 10), (2, 10)]
        rot = {"right": lambda x, y: (x, y), "left": lambda x, y: (16 - x, y),
               "down": lambda x, y: (16 - y, x), "up": lambda x, y: (y, 16 - x)}[direction]
        return poly([rot(x, y) for x, y in pts])

    def smiley(d, k):
        d.ellipse([1 * k, 1 * k, 15 * k, 15 * k], fill=255)
        d.ellipse([4.5 * k, 4.5 * k, 6.8 * k, 7.5 * k], fill=0)
        d.ellipse([9.2 * k, 4.5 * k, 11.5 * k, 7.5 * k], fill=0)
        d.arc([4 * k, 5 * k, 12 * k, 12.5 * k], 20, 160, fill=0, width=int(1.6 * k))

    def note(d, k):
        d.ellipse([2 * k, 10 * k, 8 * k, 15 * k], fill=255)
        box(d, k, 6.5, 2, 8, 13)
        d.polygon([(6.5 * k, 1.5 * k), (14 * k, 3.5 * k), (14 * k, 7 * k), (8 * k, 5 * k)], fill=255)

    def flower(d, k):
        for i in range(5):
            a = i * TAU / 5 - math.pi / 2
            cx, cy = 8 + 4.2 * math.cos(a), 8 + 4.2 * math.sin(a)
            d.ellipse([(cx - 3.2) * k, (cy - 3.2) * k, (cx + 3.2) * k, (cy + 3.2) * k], fill=255)
        d.ellipse([5.8 * k, 5.8 * k, 10.2 * k, 10.2 * k], fill=0)
        d.ellipse([6.8 * k, 6.8 * k, 9.2 * k, 9.2 * k], fill=255)

    def moon(d, k):
        d.ellipse([1 * k, 1 * k, 15 * k, 15 * k], fill=255)
        d.ellipse([5 * k, -1 * k, 17.5 * k, 12 * k], fill=0)

    def house(d, k):
        d.polygon([(8 * k, 1 * k), (15.5 * k, 8 * k), (0.5 * k, 8 * k)], fill=255)
        box(d, k, 3, 8, 13, 15)
        box(d, k, 7, 10, 9.5, 15)
        d.rectangle([7 * k, 10 * k, 9.5 * k - 1, 15 * k - 1], fill=0)

    def tree(d, k):
        d.polygon([(8 * k, 0.5 * k), (13 * k, 6 * k), (3 * k, 6 * k)], fill=255)
        d.polygon([(8 * k, 3.5 * k), (14.5 * k, 11 * k), (1.5 * k, 11 * k)], fill=255)
        box(d, k, 6.5, 11, 9.5, 15.5)

    def snowflake(d, k):
        for i in range(3):
            a = i * math.pi / 3
            dx, dy = 7 * math.cos(a), 7 * math.sin(a)
            d.line([((8 - dx) * k, (8 - dy) * k), ((8 + dx) * k, (8 + dy) * k)], fill=255,
                   width=int(1.6 * k))
            for s in (-1, 1):
                bx, by = 8 + s * 4.5 * math.cos(a), 8 + s * 4.5 * math.sin(a)
                for b in (-1, 1):
                    ea = a + b * math.pi / 4 + (0 if s > 0 else math.pi)
                    d.line([(bx * k, by * k), ((bx + 2.6 * math.cos(ea)) * k,
                                               (by + 2.6 * math.sin(ea)) * k)],
                           fill=255, width=int(1.4 * k))

    def drop(d, k):
        d.ellipse([3 * k, 6 * k, 13 * k, 15.5 * k], fill=255)
        d.polygon([(8 * k, 0.5 * k), (12.6 * k, 9 * k), (3.4 * k, 9 * k)], fill=255)

    def bolt(d, k):
        d.polygon([(10 * k, 0.5 * k), (3 * k, 9 * k), (7.5 * k, 9 * k), (5.5 * k, 15.5 * k),
                   (13 * k, 6.5 * k), (8.5 * k, 6.5 * k)], fill=255)

    return [
        grid(lambda x, y: 1 <= x <= 14 and 1 <= y <= 14),                          # 1 block
        grid(lambda x, y: 1 <= x <= 14 and 1 <= y <= 14
             and not (4 <= x <= 11 and 4 <= y <= 11)),                             # 2 frame
        shape(lambda d, k: d.ellipse([1 * k, 1 * k, 15 * k, 15 * k], fill=255)),    # 3 disc
        shape(lambda d, k: (d.ellipse([1 * k, 1 * k, 15 * k, 15 * k], fill=255),
                            d.ellipse([4.5 * k, 4.5 * k, 11.5 * k, 11.5 * k], fill=0))),  # 4 ring
        shape(poly([(8, 0.5), (15.5, 8), (8, 15.5), (0.5, 8)])),                    # 5 diamond
        shape(lambda d, k: (poly([(8, 0.5), (15.5, 8), (8, 15.5), (0.5, 8)])(d, k),
                            d.polygon([(8 * k, 4.5 * k), (11.5 * k, 8 * k), (8 * k, 11.5 * k),
                                       (4.5 * k, 8 * k)], fill=0))),                # 6 open diamond
        shape(poly([(x / 8, y / 8) for x, y in heart_points(64, 66, 62)])),         # 7 heart
        shape(poly(star_points(8, 8.6, 8, 3.3))),                                   # 8 star
        shape(poly([(8, 1), (15.5, 14.5), (0.5, 14.5)])),                           # 9 triangle
        shape(poly([(0.5, 1.5), (15.5, 1.5), (8, 15)])),                            # 10 triangle down
        grid(lambda x, y: 6 <= x <= 9 or 6 <= y <= 9),                              # 11 plus
        grid(lambda x, y: abs(x - y) <= 1 or abs(x + y - 15) <= 1),                 # 12 cross
        grid(lambda x, y: (x // 4 + y // 4) % 2 == 0),                              # 13 checks
        grid(lambda x, y: y % 4 < 2),                                               # 14 rows
        grid(lambda x, y: x % 4 < 2),                                               # 15 columns
        grid(lambda x, y: (x + y) % 8 < 4),                                         # 16 diagonals
        shape(lambda d, k: [d.ellipse([(cx - 3) * k, (cy - 3) * k, (cx + 3) * k, (cy + 3) * k],
                                      fill=255) for cx in (4, 12) for cy in (4, 12)]),  # 17 dots
        shape(arrow("right")),                                                      # 18
        shape(arrow("left")),                                                       # 19
        shape(arrow("up")),                                                         # 20
        shape(arrow("down")),                                                       # 21
        shape(smiley),                                                              # 22
        shape(note),                                                                # 23
        shape(flower),                                                              # 24
        shape(moon),                                                                # 25
        shape(bolt),                                                                # 26
        shape(house),                                                               # 27
        shape(tree),                                                                # 28
        shape(snowflake),                                                           # 29
        shape(drop),                                                                # 30
    ]


def write_simple(root):
    folder = os.path.join(root, "background", "simple")
    os.makedirs(folder, exist_ok=True)
    for n, bits in enumerate(simple_templates(), start=1):
        img = Image.new("P", (16, 16), 0)
        img.putpalette(list(BLACK) + list(RED) + [0] * (254 * 3))
        img.putdata([1 if bits[y][x] else 0 for y in range(16) for x in range(16)])
        img.save(os.path.join(folder, "%d.gif" % n), format="GIF")


# ----------------------------------------------------------- "gif" backgrounds: b


def b_frames(style, palette, n=8):
    stops = PALETTES[palette]
    cx, cy = GW / 2, GH / 2
    frames = []
    for f in range(n):
        t = f / n
        if style == 0:    # diagonal colour bands
            img = field(GW, GH, lambda x, y: cyclic(stops, (x + 0.7 * y) / 96 - t))
        elif style == 1:  # colours flowing sideways
            img = field(GW, GH, lambda x, y: cyclic(stops, x / GW - t))
        elif style == 2:  # rings from the centre
            img = field(GW, GH, lambda x, y: cyclic(
                stops, math.hypot((x - cx) / 1.0, (y - cy) * 1.3) / 40 - t))
        elif style == 3:  # plasma
            def px(x, y):
                v = (math.sin(x / 13 + TAU * t) + math.sin(y / 9 - TAU * t)
                     + math.sin((x + y) / 19 + TAU * t)
                     + math.sin(math.hypot(x - cx, y - cy) / 8 - TAU * t))
                return cyclic(stops, v / 8 + 0.5)
            img = field(GW, GH, px)
        else:             # level bars
            img = Image.new("RGB", (GW, GH), (6, 6, 14))
            d = ImageDraw.Draw(img)
            bars = 12
            bw = GW // bars
            for i in range(bars):
                level = 0.55 + 0.4 * math.sin(TAU * (t * (1 + i % 3) + i * 0.37))
                top = int(GH - level * (GH - 6))
                for y in range(top, GH - 2, 3):
                    c = ramp(stops[:4], (GH - y) / GH)
                    d.rectangle([i * bw + 1, y, i * bw + bw - 2, y + 1], fill=c)
                d.rectangle([i * bw + 1, top - 2, i * bw + bw - 2, top - 1], fill=(255, 255, 255))
        frames.append(img)
    return frames


# ----------------------------------------------------------- "gif" backgrounds: c


def c_frames(style, pair, n=8):
    a, b = pair
    dark = scale(a, 0.12)
    cx, cy = GW / 2, GH / 2
    frames = []
    for f in range(n):
        t = f / n
        if style == 0:    # turning sunburst
            def draw(img, d, k, t=t):
                rays = 16
                for i in range(rays):
                    a0 = (i / rays + t / rays * 2) * TAU
                    a1 = a0 + TAU / rays
                    pts = [(cx * k, cy * k)] + [((cx + 200 * math.cos(q)) * k, (cy + 200 * math.sin(q)) * k)
                                                 for q in (a0, a1)]
                    d.polygon(pts, fill=a if i % 2 == 0 else b)
                r = 9
                d.ellipse([(cx - r) * k, (cy - r) * k, (cx + r) * k, (cy + r) * k], fill=(255, 255, 230))
            img = smooth(GW, GH, draw, 2)
        elif style == 1:  # checks sliding diagonally
            s = 16
            off = t * 2 * s
            img = field(GW, GH, lambda x, y: a if (int((x + off) // s) + int((y + off) // s)) % 2 else b)
        elif style == 2:  # dots breathing
            def draw(img, d, k, t=t):
                d.rectangle([0, 0, GW * k, GH * k], fill=dark)
                for row in range(5):
                    for col in range(9):
                        x = col * 16 + (8 if row % 2 else 0)
                        y = row * 16
                        r = 3 + 3.5 * (0.5 + 0.5 * math.sin(TAU * (t + (col + row) / 8)))
                        d.ellipse([(x - r) * k, (y - r) * k, (x + r) * k, (y + r) * k],
                                  fill=a if (col + row) % 2 else b)
            img = smooth(GW, GH, draw, 3)
        elif style == 3:  # chevrons moving right
            img = field(GW, GH, lambda x, y: a if ((x - t * 32 + abs(y - cy)) // 16) % 2 == 0 else b)
        elif style == 4:  # squares tunnel
            img = field(GW, GH, lambda x, y: mix(a, b, 0.5 + 0.5 * math.cos(
                TAU * (max(abs(x - cx + 0.5) / 2, abs(y - cy + 0.5)) / 16 - t))))
        elif style == 5:  # turning spiral
            img = field(GW, GH, lambda x, y: a if (math.atan2(y - cy, x - cx) / TAU * 3
                                                    + math.hypot(x - cx, y - cy) / 18 - t) % 1.0 < 0.5
                        else b)
        else:             # diamond lattice
            img = field(GW, GH, lambda x, y: mix(a, b, 0.5 + 0.5 * math.sin(
                TAU * ((abs((x + t * 32) % 32 - 16) + abs(y % 32 - 16)) / 16 - 2 * t))))
        frames.append(img)
    return frames


# ----------------------------------------------------------- "gif" backgrounds: d


def d_frames(style, variant, n=12):
    rnd = random.Random(1000 + style * 10 + variant)
    frames = []
    colours = [(255, 255, 255), (255, 210, 80), (120, 230, 255)]
    tint = colours[variant]
    for f in range(n):
        t = f / n
        if style == 0:    # stars drifting at three depths
            img = vgradient(GW, GH, (0, 0, 30), (10, 0, 50))
            d = ImageDraw.Draw(img)
            r = random.Random(7 + variant)
            for i in range(60):
                depth = 1 + i % 3
                x = (r.uniform(0, GW) - t * GW * depth) % GW
                y = r.uniform(0, GH)
                c = scale(tint, 0.4 + 0.3 * depth)
                d.rectangle([x, y, x + (depth > 2), y + (depth > 2)], fill=c)
        elif style == 1:  # snow
            img = vgradient(GW, GH, [(10, 20, 60), (40, 0, 60), (0, 40, 60)][variant], (60, 80, 120))
            d = ImageDraw.Draw(img)
            r = random.Random(11 + variant)
            for i in range(45 + 15 * variant):
                size = r.choice((1, 1, 2, 3))
                x0 = r.uniform(0, GW)
                y = (r.uniform(0, GH) + t * GH * size) % GH
                x = x0 + 3 * math.sin(TAU * (t + i / 7))
                d.ellipse([x - size / 2, y - size / 2, x + size / 2, y + size / 2], fill=(250, 250, 255))
        elif style == 2:  # rain streaks
            c = [(80, 160, 255), (40, 255, 90), (200, 120, 255)][variant]
            img = Image.new("RGB", (GW, GH), scale(c, 0.08))
            d = ImageDraw.Draw(img)
            r = random.Random(21 + variant)
            for i in range(50):
                x = r.uniform(0, GW)
                length = r.choice((6, 8, 12))
                y = (r.uniform(0, GH) + t * GH * 2) % (GH + length) - length
                d.line([(x, y), (x - 1, y + length)], fill=c)
                d.point((x - 1, y + length), fill=(255, 255, 255))
        elif style == 3:  # bubbles rising
            c = [(0, 200, 255), (120, 255, 160), (255, 140, 220)][variant]
            base = vgradient(GW, GH, scale(c, 0.15), scale(c, 0.35))
            r = random.Random(31 + variant)
            bubbles = [(r.uniform(0, GW), r.uniform(0, GH), r.uniform(3, 9), r.random()) for _ in range(14)]

            def draw(img, d, k, t=t):
                img.paste(base.resize(img.size))
                for bx, by, br, ph in bubbles:
                    y = (by - t * GH * (1 if br > 5 else 2)) % (GH + 20) - 10
                    x = bx + 3 * math.sin(TAU * (t + ph))
                    d.ellipse([(x - br) * k, (y - br) * k, (x + br) * k, (y + br) * k], outline=c, width=k)
                    d.ellipse([(x - br / 2.5) * k, (y - br / 1.8) * k, (x - br / 6) * k, (y - br / 3) * k],
                              fill=(255, 255, 255))
            img = smooth(GW, GH, draw, 3)
        elif style == 4:  # fireworks
            img = Image.new("RGB", (GW, GH), (4, 0, 14))
            d = ImageDraw.Draw(img)
            r = random.Random(41 + variant)
            bursts = [(16 + i * (GW - 32) / 3 + r.uniform(-8, 8), r.uniform(16, GH - 20),
                       hsv(r.random()), i / 4 + r.uniform(0, 0.1)) for i in range(4)]
            for bx, by, c, ph in bursts:
                age = (t + ph) % 1.0
                rad = 3 + age * 26
                fade = max(0.0, 1.0 - age * 0.9)
                for i in range(20):
                    ang = i * TAU / 20
                    for j in (0.45, 0.7, 1.0):
                        x = bx + rad * j * math.cos(ang)
                        y = by + rad * j * math.sin(ang) + age * age * 8
                        tone = mix(c, (255, 255, 255), 0.5) if j == 1.0 else c
                        d.rectangle([x, y, x + 1, y + 1], fill=scale(tone, fade * (0.4 + 0.6 * j)))
            img = glow(img, 1.8, 1.0)
        elif style == 5:  # confetti
            img = Image.new("RGB", (GW, GH), [(20, 0, 40), (0, 20, 40), (30, 10, 0)][variant])
            d = ImageDraw.Draw(img)
            r = random.Random(51 + variant)
            for i in range(40):
                x = (r.uniform(0, GW) + 4 * math.sin(TAU * (t + i / 5))) % GW
                y = (r.uniform(0, GH) + t * GH) % GH
                c = hsv(r.random(), 0.9, 1.0)
                if (i + f) % 2:
                    d.rectangle([x, y, x + 3, y + 1], fill=c)
                else:
                    d.rectangle([x, y, x + 1, y + 3], fill=c)
        elif style == 6:  # fireflies
            bg = [(0, 25, 10), (20, 0, 35), (0, 10, 35)][variant]
            c = [(200, 255, 60), (255, 180, 255), (120, 220, 255)][variant]
            img = Image.new("RGB", (GW, GH), bg)
            d = ImageDraw.Draw(img)
            r = random.Random(61 + variant)
            for i in range(18):
                x0, y0, ph = r.uniform(0, GW), r.uniform(0, GH), r.random()
                x = (x0 + 10 * math.cos(TAU * (t + ph))) % GW
                y = (y0 + 6 * math.sin(TAU * (2 * t + ph))) % GH
                lum = 0.3 + 0.7 * (0.5 + 0.5 * math.sin(TAU * (t + ph)))
                d.ellipse([x - 1.5, y - 1.5, x + 1.5, y + 1.5], fill=scale(c, lum))
            img = glow(img, 2.0, 1.2)
        elif style == 7:  # hearts floating up
            c = [(255, 40, 90), (255, 120, 180), (255, 60, 20)][variant]
            base = vgradient(GW, GH, (40, 0, 20), (90, 0, 40))
            r = random.Random(71 + variant)
            hearts = [(r.uniform(0, GW), r.uniform(0, GH), r.uniform(4, 9), r.random()) for _ in range(10)]

            def draw(img, d, k, t=t):
                img.paste(base.resize(img.size))
                for hx, hy, hs, ph in hearts:
                    y = (hy - t * GH) % (GH + 20) - 10
                    x = hx + 4 * math.sin(TAU * (t + ph))
                    d.polygon([(px * k, py * k) for px, py in heart_points(x, y, hs)], fill=c)
            img = smooth(GW, GH, draw, 3)
        elif style == 8:  # meteors
            img = vgradient(GW, GH, (0, 0, 20), (20, 0, 40))
            d = ImageDraw.Draw(img)
            r = random.Random(81 + variant)
            for i in range(28):
                d.point((r.uniform(0, GW), r.uniform(0, GH)), fill=(120, 120, 160))
            for i in range(6):
                ph = (t + i / 6) % 1.0
                x = (r.uniform(0, GW) + ph * 160) % (GW + 40) - 20
                y = ph * 90 - 20 + (i % 3) * 6
                for j in range(26):
                    c = scale(tint, 1 - j / 26)
                    d.rectangle([x - j, y - j * 0.55, x - j + 1, y - j * 0.55], fill=c)
                d.rectangle([x, y, x + 1, y + 1], fill=(255, 255, 255))
        else:             # twinkling sparkles
            img = vgradient(GW, GH, [(30, 0, 60), (0, 30, 60), (50, 20, 0)][variant], (0, 0, 0))
            d = ImageDraw.Draw(img)
            r = random.Random(91 + variant)
            for i in range(16):
                x, y, ph = r.uniform(4, GW - 4), r.uniform(4, GH - 4), r.random()
                s = 1 + 3 * max(0.0, math.sin(TAU * (t + ph)))
                c = scale(tint, 0.5 + 0.5 * s / 4)
                d.line([(x - s, y), (x + s, y)], fill=c)
                d.line([(x, y - s), (x, y + s)], fill=c)
                d.point((x, y), fill=(255, 255, 255))
        frames.append(img)
    return frames


# ----------------------------------------------------------- "gif" backgrounds: e


def e_frames(style, palette, n=8):
    stops = PALETTES[palette]
    frames = []
    for f in range(n):
        t = f / n
        if style == 0:    # sea waves under a sky
            def px(x, y, t=t):
                sky = ramp([scale(stops[0], 0.5), stops[1]], y / 30)
                for layer in range(3):
                    level = 28 + layer * 10 + 3 * math.sin(TAU * (x / (60 - layer * 12) - t * (1 + layer)))
                    if y > level:
                        sky = mix(stops[2 + layer % 2], stops[1], layer / 3)
                        if y < level + 1.5:
                            sky = (240, 250, 255)
                return sky
            img = field(GW, GH, px)
        elif style == 1:  # aurora curtains
            def px(x, y, t=t):
                band = 0
                for k, sp in ((1, 1.0), (2, 0.6)):
                    centre = 24 + 8 * k + 7 * math.sin(TAU * (x / 70 * k + t)) + 4 * math.sin(x / 9 + TAU * t * 2)
                    band += max(0.0, 1 - abs(y - centre) / (9 * sp))
                curtain = 0.7 + 0.3 * math.sin(x / 3 + TAU * t)
                c = cyclic(stops, x / GW * 0.5 + t)
                return mix((0, 0, 18), c, min(1.0, band * curtain))
            img = field(GW, GH, px)
        elif style == 2:  # flowing lines
            def draw(img, d, k, t=t):
                for i in range(6):
                    c = cyclic(stops, i / 6)
                    pts = [(x * k, (GH / 2 + (14 - i * 2) * math.sin(TAU * (x / 90 + t + i / 6))
                                    + (i - 2.5) * 4) * k) for x in range(0, GW + 2, 2)]
                    d.line(pts, fill=c, width=2 * k)
            img = glow(smooth(GW, GH, draw, 2, (4, 4, 16)), 2.0, 0.7)
        elif style == 3:  # ripples on water
            def px(x, y, t=t):
                r1 = math.hypot(x - 40, (y - 32) * 1.4)
                r2 = math.hypot(x - 96, (y - 20) * 1.4)
                v = math.sin(r1 / 3 - TAU * t) / (1 + r1 / 25) + math.sin(r2 / 3 - TAU * t) / (1 + r2 / 25)
                return ramp([scale(stops[0], 0.6), stops[1], stops[2], (255, 255, 255)], 0.45 + 0.35 * v)
            img = field(GW, GH, px)
        elif style == 4:  # sound wave
            def draw(img, d, k, t=t):
                for x in range(0, GW, 2):
                    amp = (0.5 + 0.5 * math.sin(TAU * (x / 64 - t))) * 24 * abs(math.sin(x / 5 + TAU * t * 2))
                    c = cyclic(stops, x / GW)
                    d.rectangle([x * k, (GH / 2 - amp - 1) * k, (x + 1) * k, (GH / 2 + amp + 1) * k], fill=c)
                d.line([(0, GH / 2 * k), (GW * k, GH / 2 * k)], fill=(255, 255, 255), width=k)
            img = glow(smooth(GW, GH, draw, 2, (2, 2, 10)), 1.5, 0.6)
        elif style == 5:  # flames
            def px(x, y, t=t):
                h = (GH - y) / GH
                flick = (math.sin(x / 5 + TAU * t * 2) + math.sin(x / 3.1 - TAU * t * 3)
                         + math.sin(x / 11 + TAU * t)) / 3
                heat = 1.2 - h * 1.6 + 0.35 * flick + 0.25 * math.sin(y / 4 + TAU * t * 2 + x / 7)
                return ramp([(0, 0, 0), stops[0], stops[1], stops[2], stops[3]], heat)
            img = field(GW, GH, px)
        elif style == 6:  # clouds drifting
            rnd = random.Random(300 + len(palette))
            clouds = [(rnd.uniform(0, GW), rnd.uniform(6, 40), rnd.uniform(8, 16)) for _ in range(6)]

            def draw(img, d, k, t=t):
                img.paste(vgradient(GW * k, GH * k, scale(stops[1], 0.8), stops[2]))
                for cx0, cy0, cr in clouds:
                    cx = (cx0 + t * GW) % (GW + 40) - 20
                    for dx, dy, s in ((-1, 0.2, 0.7), (0, 0, 1.0), (1, 0.25, 0.75), (0.5, -0.3, 0.6)):
                        x, y, r = cx + dx * cr, cy0 + dy * cr, cr * s
                        d.ellipse([(x - r) * k, (y - r * 0.7) * k, (x + r) * k, (y + r * 0.7) * k],
                                  fill=(250, 250, 255))
            img = smooth(GW, GH, draw, 2).filter(ImageFilter.GaussianBlur(0.6))
        elif style == 7:  # light bar sweeping over a grid
            pos = (GH - 8) * (0.5 - 0.5 * math.cos(TAU * t)) + 4

            def px(x, y, t=t):
                grid = x % 16 == 0 or y % 16 == 0
                beam = max(0.0, 1 - abs(y - pos) / 6)
                base = scale(stops[1], 0.35) if grid else (4, 4, 14)
                return mix(base, cyclic(stops, x / GW + t), beam)
            img = field(GW, GH, px)
        else:             # twisting double helix
            def draw(img, d, k, t=t):
                for x in range(0, GW, 8):
                    ph = TAU * (x / 64 + t)
                    y1, y2 = GH / 2 + 20 * math.sin(ph), GH / 2 - 20 * math.sin(ph)
                    d.line([(x * k, y1 * k), (x * k, y2 * k)], fill=scale(stops[2], 0.5), width=k)
                for strand, sign in ((0, 1), (1, -1)):
                    c = stops[strand * 2 % len(stops)]
                    pts = [(x * k, (GH / 2 + sign * 20 * math.sin(TAU * (x / 64 + t))) * k) for x in range(0, GW + 1)]
                    d.line(pts, fill=c, width=3 * k)
            img = glow(smooth(GW, GH, draw, 2, (0, 0, 12)), 1.5, 0.6)
        frames.append(img)
    return frames


# ----------------------------------------------------------- "gif" backgrounds: f


def f_frames(motif, variant, n=8):
    rnd = random.Random(500 + motif * 7 + variant)
    backs = [[(60, 0, 30), (20, 0, 10)], [(0, 30, 70), (0, 5, 20)], [(30, 0, 60), (5, 0, 15)]]
    top, bottom = backs[variant]
    frames = []
    for f in range(n):
        t = f / n

        def draw(img, d, k, t=t):
            img.paste(vgradient(GW * k, GH * k, top, bottom))

            def P(x, y):
                return (x * k, y * k)

            def E(x, y, rx, ry=None, **kw):
                ry = rx if ry is None else ry
                d.ellipse([(x - rx) * k, (y - ry) * k, (x + rx) * k, (y + ry) * k], **kw)

            if motif == 0:    # hearts, one beating
                r = random.Random(1 + variant)
                for i in range(9):
                    x, y = r.uniform(8, GW - 8), r.uniform(8, GH - 8)
                    c = [(255, 80, 140), (255, 160, 200), (220, 0, 60)][(i + variant) % 3]
                    d.polygon([P(*p) for p in heart_points(x, y, 4 + (i % 3))], fill=c)
                beat = 1 + 0.15 * math.sin(TAU * t * 2)
                d.polygon([P(*p) for p in heart_points(GW / 2, GH / 2 + 2, 22 * beat)], fill=(255, 20, 70))
                d.polygon([P(*p) for p in heart_points(GW / 2 - 7, GH / 2 - 6, 5 * beat)], fill=(255, 140, 170))
            elif motif == 1:  # twinkling stars
                r = random.Random(2 + variant)
                for i in range(14):
                    x, y, ph = r.uniform(6, GW - 6), r.uniform(6, GH - 6), r.random()
                    s = (3 + (i % 4) * 2) * (0.6 + 0.4 * math.sin(TAU * (t + ph)))
                    c = [(255, 230, 80), (255, 255, 255), (120, 220, 255)][(i + variant) % 3]
                    d.polygon([P(*p) for p in star_points(x, y, s, s * 0.42, rot=-math.pi / 2 + ph)], fill=c)
            elif motif == 2:  # balloons
                r = random.Random(3 + variant)
                for i in range(7):
                    x0, ph = 10 + i * 18 + r.uniform(-4, 4), (i * 3 % 7) / 7
                    y = (GH - (t + ph) * (GH + 40)) % (GH + 40) - 10
                    x = x0 + 3 * math.sin(TAU * (t + ph))
                    c = hsv(i / 7 + variant * 0.1, 0.85, 1.0)
                    d.line([P(x, y + 10), P(x + 2 * math.sin(TAU * t), y + 24)], fill=(220, 220, 220), width=k)
                    E(x, y, 7, 9, fill=c)
                    E(x - 2.5, y - 3.5, 1.6, 2.4, fill=mix(c, (255, 255, 255), 0.7))
            elif motif == 3:  # turning flowers
                for i, (x, y, s) in enumerate(((24, 30, 14), (64, 36, 18), (104, 28, 13))):
                    c = hsv(0.9 - variant * 0.15 + i * 0.07, 0.75, 1.0)
                    for p in range(6):
                        a = TAU * (p / 6 + t / 6 * (1 if i % 2 else -1))
                        E(x + s * 0.6 * math.cos(a), y + s * 0.6 * math.sin(a), s * 0.42, fill=c)
                    E(x, y, s * 0.3, fill=(255, 220, 40))
                    d.line([P(x, y + s * 0.9), P(x, GH)], fill=(40, 160, 40), width=2 * k)
            elif motif == 4:  # festive lanterns swinging
                for i, x0 in enumerate((24, 64, 104)):
                    sw = 0.15 * math.sin(TAU * (t + i / 3))
                    x, y = x0 + 26 * math.sin(sw), 8 + 26 * math.cos(sw)
                    d.line([P(x0, 0), P(x, y - 10)], fill=(255, 210, 80), width=k)
                    body = [(220, 0, 0), (255, 60, 0), (200, 0, 40)][variant]
                    E(x, y, 12, 10, fill=body)
                    for dx in (-6, 0, 6):
                        d.arc([(x + dx - 3) * k, (y - 10) * k, (x + dx + 3) * k, (y + 10) * k], 0, 360,
                              fill=(255, 180, 0), width=k)
                    d.rectangle([P(x - 5, y - 12), P(x + 5, y - 9)], fill=(255, 200, 0))
                    d.rectangle([P(x - 5, y + 9), P(x + 5, y + 12)], fill=(255, 200, 0))
                    d.line([P(x, y + 12), P(x, y + 20)], fill=(255, 200, 0), width=k)
            elif motif == 5:  # tree with blinking lights
                for cx in ((GW / 2,) if variant != 1 else (36, 92)):
                    for lvl, (w, y0) in enumerate(((22, 14), (28, 28), (34, 42))):
                        d.polygon([P(cx, y0 - 14), P(cx + w, y0 + 8), P(cx - w, y0 + 8)], fill=(0, 140, 50))
                    d.rectangle([P(cx - 4, 50), P(cx + 4, 60)], fill=(120, 60, 20))
                    d.polygon([P(*p) for p in star_points(cx, 4, 5, 2)], fill=(255, 220, 0))
                    r = random.Random(int(cx))
                    for i in range(14):
                        ly = r.uniform(8, 48)
                        lw = (ly + 6) / 54 * 30
                        lx = cx + r.uniform(-lw, lw) * 0.8
                        on = (i + f) % 3 == 0
                        E(lx, ly, 1.6, fill=hsv(i / 14) if on else (30, 60, 30))
            elif motif == 6:  # gift boxes bouncing
                for i, x in enumerate((22, 64, 106)):
                    hop = abs(math.sin(TAU * (t / 2 + i / 6))) * 8
                    c = hsv(variant * 0.3 + i * 0.28, 0.8, 1.0)
                    y = 58 - hop
                    d.rectangle([P(x - 14, y - 24), P(x + 14, y)], fill=c)
                    d.rectangle([P(x - 3, y - 24), P(x + 3, y)], fill=(255, 230, 80))
                    d.rectangle([P(x - 16, y - 28), P(x + 16, y - 22)], fill=scale(c, 0.8))
                    E(x - 5, y - 31, 5, 3, outline=(255, 230, 80), width=2 * k)
                    E(x + 5, y - 31, 5, 3, outline=(255, 230, 80), width=2 * k)
            elif motif == 7:  # candles
                for i, x in enumerate((30, 64, 98)):
                    h = 26 + (i % 2) * 8
                    c = [(255, 250, 235), (255, 120, 160), (140, 200, 255)][(i + variant) % 3]
                    d.rectangle([P(x - 7, GH - h), P(x + 7, GH)], fill=c)
                    fl = 1 + 0.2 * math.sin(TAU * (t * 2 + i / 3))
                    sway = 1.5 * math.sin(TAU * (t + i / 4))
                    E(x + sway, GH - h - 7 * fl, 6 * fl, 9 * fl, fill=(255, 140, 0))
                    E(x + sway, GH - h - 5 * fl, 3 * fl, 5.5 * fl, fill=(255, 240, 150))
                    d.line([P(x, GH - h), P(x, GH - h - 3)], fill=(40, 40, 40), width=k)
            elif motif == 8:  # snowflakes turning
                r = random.Random(8 + variant)
                for i in range(7):
                    x, y = r.uniform(12, GW - 12), r.uniform(12, GH - 12)
                    s = r.uniform(6, 12)
                    rot = TAU * t / 6 * (1 if i % 2 else -1)
                    for j in range(6):
                        a = rot + j * TAU / 6
                        ex, ey = x + s * math.cos(a), y + s * math.sin(a)
                        d.line([P(x, y), P(ex, ey)], fill=(230, 245, 255), width=k + 1)
                        for bb in (-1, 1):
                            mx, my = x + s * 0.6 * math.cos(a), y + s * 0.6 * math.sin(a)
                            d.line([P(mx, my), P(mx + s * 0.3 * math.cos(a + bb * 0.8),
                                                 my + s * 0.3 * math.sin(a + bb * 0.8))],
                                   fill=(230, 245, 255), width=k)
            elif motif == 9:  # music notes floating
                r = random.Random(9 + variant)
                for i in range(6):
                    x0, y0, ph = 12 + i * 20, r.uniform(16, 48), r.random()
                    y = y0 + 8 * math.sin(TAU * (t + ph))
                    c = hsv(ph + variant * 0.3, 0.7, 1.0)
                    E(x0, y + 8, 5, 4, fill=c)
                    d.rectangle([P(x0 + 3.5, y - 12), P(x0 + 5, y + 8)], fill=c)
                    if i % 2:
                        d.polygon([P(x0 + 3.5, y - 12), P(x0 + 12, y - 8), P(x0 + 12, y - 4), P(x0 + 5, y - 8)],
                                  fill=c)
                for j in range(5):
                    d.line([P(0, 50 + j * 3), P(GW, 50 + j * 3)], fill=(90, 90, 130), width=k)
            elif motif == 10:  # moon and stars
                crescent = Image.new("L", img.size, 0)
                cd = ImageDraw.Draw(crescent)
                cd.ellipse([78 * k, 8 * k, 110 * k, 40 * k], fill=255)
                cd.ellipse([86 * k, 2 * k, 116 * k, 32 * k], fill=0)
                img.paste((255, 240, 180), mask=crescent)
                r = random.Random(10 + variant)
                for i in range(12):
                    x, y, ph = r.uniform(4, 70), r.uniform(4, GH - 4), r.random()
                    s = 1.5 + 2.5 * max(0.0, math.sin(TAU * (t + ph)))
                    d.polygon([P(*p) for p in star_points(x, y, s, s * 0.4, n=4)], fill=(255, 255, 220))
            else:             # sun with turning rays
                cx, cy = GW / 2, GH / 2 + (0 if variant != 2 else 14)
                for i in range(12):
                    a = TAU * (i / 12 + t / 12)
                    d.polygon([P(cx + 14 * math.cos(a - 0.12), cy + 14 * math.sin(a - 0.12)),
                               P(cx + 30 * math.cos(a), cy + 30 * math.sin(a)),
                               P(cx + 14 * math.cos(a + 0.12), cy + 14 * math.sin(a + 0.12))],
                              fill=(255, 170, 0))
                E(cx, cy, 13, fill=(255, 220, 40))
        frames.append(smooth(GW, GH, draw, 3))
    return frames


# ------------------------------------------------------ "gif" backgrounds: k and l


def k_frames(variant, n=8):
    """Marquee lights chasing round a dark panel."""
    sets = [[(255, 200, 40)], [(255, 30, 30), (40, 255, 60)], None, [(60, 120, 255), (255, 255, 255)]]
    frames = []
    spots = []
    step = 8
    for x in range(4, GW - 3, step):
        spots.append((x, 4))
    for y in range(4 + step, GH - 3, step):
        spots.append((GW - 5, y))
    for x in range(GW - 5 - step, 3, -step):
        spots.append((x, GH - 5))
    for y in range(GH - 5 - step, 4, -step):
        spots.append((4, y))
    for f in range(n):
        def draw(img, d, k, f=f):
            d.rectangle([0, 0, GW * k, GH * k], fill=(12, 0, 20))
            d.rectangle([9 * k, 9 * k, (GW - 10) * k, (GH - 10) * k], outline=(90, 40, 120), width=k)
            for i, (x, y) in enumerate(spots):
                c = hsv(i / len(spots)) if sets[variant] is None else sets[variant][(i // 2) % len(sets[variant])]
                on = (i - f) % 4 == 0 or (i - f) % 4 == 1
                c = c if on else scale(c, 0.22)
                d.ellipse([(x - 2.6) * k, (y - 2.6) * k, (x + 2.6) * k, (y + 2.6) * k], fill=c)
        frames.append(glow(smooth(GW, GH, draw, 3), 1.5, 0.6))
    return frames


def l_frames(variant, n=8):
    """Stage spotlights sweeping."""
    sets = [[(255, 240, 200)], [(255, 40, 80), (40, 120, 255)], [(80, 255, 120), (255, 220, 0), (200, 80, 255)],
            [(0, 220, 255), (255, 0, 200), (255, 255, 255), (255, 200, 0)]]
    colours = sets[variant]
    frames = []
    for f in range(n):
        t = f / n
        img = Image.new("RGB", (GW, GH), (4, 0, 12))
        for i, c in enumerate(colours * (1 if len(colours) > 2 else 2)):
            count = len(colours) * (1 if len(colours) > 2 else 2)
            bx = GW * (i + 0.5) / count
            ang = 0.55 * math.sin(TAU * (t + i / count))
            layer = Image.new("RGB", (GW, GH), BLACK)
            d = ImageDraw.Draw(layer)
            tip = (bx, GH + 2)
            far = 80
            left = (bx + far * math.sin(ang - 0.18), GH - far * math.cos(ang - 0.18))
            right = (bx + far * math.sin(ang + 0.18), GH - far * math.cos(ang + 0.18))
            d.polygon([tip, left, right], fill=scale(c, 0.55))
            img = ImageChops.add(img, layer.filter(ImageFilter.GaussianBlur(2.5)))
        d = ImageDraw.Draw(img)
        d.rectangle([0, GH - 4, GW, GH], fill=(40, 20, 50))
        frames.append(img)
    return frames


# ------------------------------------------------------ "gif" backgrounds: m (stills)


def m_picture(n):
    W, H = SW, SH
    rnd = random.Random(900 + n)

    def hills(img, colour, base, amp, period, phase, k=1):
        d = ImageDraw.Draw(img)
        pts = [(0, H)] + [(x, base + amp * math.sin(x / period + phase) + amp * 0.4 * math.sin(x / (period * 0.37) + phase * 2))
                          for x in range(0, W + 4, 4)] + [(W, H)]
        d.polygon(pts, fill=colour)

    def stars(img, count, colour=(255, 255, 255), top=None):
        d = ImageDraw.Draw(img)
        for _ in range(count):
            x, y = rnd.uniform(0, W), rnd.uniform(0, top or H)
            b = rnd.uniform(0.4, 1.0)
            d.point((x, y), fill=scale(colour, b))

    def disc(img, x, y, r, colour, blur=0):
        layer = Image.new("RGB", (W, H), BLACK)
        ImageDraw.Draw(layer).ellipse([x - r, y - r, x + r, y + r], fill=colour)
        if blur:
            img.paste(ImageChops.add(img, layer.filter(ImageFilter.GaussianBlur(blur))))
        ImageDraw.Draw(img).ellipse([x - r, y - r, x + r, y + r], fill=colour)

    if n == 1:    # sunset over the sea
        img = vgradient(W, H, (60, 10, 90), (255, 140, 40))
        disc(img, W / 2, 72, 20, (255, 230, 120), blur=10)
        sea = vgradient(W, H - 76, (30, 20, 80), (5, 5, 30))
        img.paste(sea, (0, 76))
        d = ImageDraw.Draw(img)
        for i in range(10):
            y = 80 + i * 5
            w = 30 - i * 2
            d.line([(W / 2 - w, y), (W / 2 + w, y)], fill=(255, 190, 90))
    elif n == 2:  # mountains at dawn
        img = vgradient(W, H, (255, 170, 120), (255, 230, 190))
        disc(img, 190, 50, 12, (255, 250, 220), blur=8)
        d = ImageDraw.Draw(img)
        d.polygon([(0, 100), (60, 40), (110, 90), (170, 30), (256, 100), (256, 128), (0, 128)], fill=(120, 90, 140))
        d.polygon([(160, 38), (170, 30), (180, 40), (173, 44)], fill=(255, 255, 255))
        hills(img, (70, 60, 110), 100, 8, 30, 1)
        hills(img, (40, 40, 80), 112, 6, 20, 3)
    elif n == 3:  # city skyline at night
        img = vgradient(W, H, (5, 5, 30), (40, 20, 80))
        stars(img, 40, top=60)
        d = ImageDraw.Draw(img)
        x = 0
        while x < W:
            bw, bh = rnd.randint(14, 30), rnd.randint(30, 90)
            d.rectangle([x, H - bh, x + bw - 2, H], fill=(15, 15, 35))
            for wy in range(H - bh + 4, H - 4, 6):
                for wx in range(x + 3, x + bw - 4, 5):
                    if rnd.random() < 0.45:
                        d.rectangle([wx, wy, wx + 2, wy + 2], fill=(255, 220, 120))
            x += bw
    elif n == 4:  # starry night with a moon
        img = vgradient(W, H, (0, 0, 20), (20, 30, 80))
        stars(img, 160)
        disc(img, 200, 36, 16, (250, 245, 220), blur=12)
        hills(img, (5, 10, 20), 110, 6, 40, 0)
    elif n == 5:  # desert dunes
        img = vgradient(W, H, (90, 170, 255), (220, 240, 255))
        disc(img, 60, 30, 14, (255, 250, 200), blur=10)
        hills(img, (240, 190, 110), 85, 10, 35, 0)
        hills(img, (215, 150, 80), 100, 9, 28, 2)
        hills(img, (190, 120, 60), 115, 6, 22, 4)
    elif n == 6:  # green hills under a blue sky
        img = vgradient(W, H, (40, 120, 255), (170, 220, 255))
        d = ImageDraw.Draw(img)
        for cx, cy in ((60, 30), (180, 22)):
            for dx, r in ((-12, 10), (0, 14), (12, 10)):
                d.ellipse([cx + dx - r, cy - r * 0.7, cx + dx + r, cy + r * 0.7], fill=(255, 255, 255))
        hills(img, (90, 200, 60), 90, 10, 40, 1)
        hills(img, (40, 150, 40), 108, 8, 30, 3)
    elif n == 7:  # beach with a palm
        img = vgradient(W, H, (60, 180, 255), (200, 240, 255))
        img.paste(vgradient(W, 24, (0, 150, 200), (0, 110, 170)), (0, 78))
        img.paste(vgradient(W, 26, (255, 225, 150), (240, 200, 120)), (0, 102))
        d = ImageDraw.Draw(img)
        d.line([(60, 104), (66, 70), (78, 40)], fill=(120, 80, 30), width=5)
        for a in range(0, 360, 50):
            r = math.radians(a)
            d.line([(78, 40), (78 + 30 * math.cos(r), 40 + 14 * math.sin(r) + 6)], fill=(20, 150, 40), width=5)
        disc(img, 210, 26, 12, (255, 255, 210), blur=8)
    elif n == 8:  # snowy mountains
        img = vgradient(W, H, (100, 160, 230), (210, 230, 250))
        d = ImageDraw.Draw(img)
        for peak, base, height, colour in ((70, 150, 90, (120, 130, 160)), (170, 170, 100, (100, 110, 145))):
            d.polygon([(peak - base / 2, H), (peak, H - height - 20), (peak + base / 2, H)], fill=colour)
            d.polygon([(peak - 18, H - height + 4), (peak, H - height - 20), (peak + 18, H - height + 4),
                       (peak + 6, H - height), (peak - 6, H - height + 6)], fill=(255, 255, 255))
        img.paste(vgradient(W, 14, (240, 245, 255), (220, 230, 245)), (0, 114))
    elif n == 10:  # aurora sky
        def px(x, y):
            edge = 70 + 14 * math.sin(x / 34) + 5 * math.sin(x / 11 + 1)
            if y > edge + 2:
                return (0, 5, 25)
            rise = edge - y
            v = math.exp(-max(rise, 0) / 26) * (0.7 + 0.3 * math.sin(x / 3.3) * math.sin(x / 7.1))
            return mix((0, 5, 25), ramp([(0, 255, 140), (60, 200, 200), (150, 40, 220)], rise / 60), v)
        img = field(W, H, px)
        stars(img, 60, top=40)
        hills(img, (0, 10, 15), 110, 6, 30, 0)
    elif n == 11:  # neon grid and setting sun
        img = vgradient(W, H, (20, 0, 50), (120, 0, 110))
        sun = vgradient(60, 60, (255, 230, 0), (255, 0, 120))
        mask = Image.new("L", (60, 60), 0)
        md = ImageDraw.Draw(mask)
        md.ellipse([0, 0, 59, 59], fill=255)
        for i, y in enumerate(range(34, 60, 6)):
            md.rectangle([0, y, 60, y + 1 + i // 2], fill=0)
        img.paste(sun, (98, 8), mask)
        floor = Image.new("RGB", (W, 60), (15, 0, 35))
        d = ImageDraw.Draw(floor)
        for i in range(8):
            y = int(60 * (i / 8) ** 2)
            d.line([(0, y), (W, y)], fill=(255, 0, 200))
        for i in range(-12, 13):
            d.line([(W / 2 + i * 6, 0), (W / 2 + i * 40, 60)], fill=(255, 0, 200))
        img.paste(floor, (0, 68))
    elif n == 12:  # forest at dusk
        img = vgradient(W, H, (255, 120, 60), (255, 210, 140))
        d = ImageDraw.Draw(img)
        for layer, colour in ((0, (90, 50, 60)), (1, (40, 20, 30))):
            x = -10 + layer * 9
            while x < W + 10:
                h = rnd.uniform(40, 80) + layer * 15
                d.polygon([(x - 10, H), (x, H - h), (x + 10, H)], fill=colour)
                x += rnd.uniform(10, 18)
    elif n == 13:  # lake with the moon
        img = vgradient(W, H, (10, 20, 60), (50, 60, 120))
        stars(img, 80, top=70)
        disc(img, 128, 38, 14, (255, 250, 220), blur=10)
        hills(img, (15, 20, 40), 74, 6, 25, 1)
        water = vgradient(W, H - 80, (20, 30, 70), (5, 10, 30))
        img.paste(water, (0, 80))
        d = ImageDraw.Draw(img)
        for i in range(9):
            y = 84 + i * 5
            w = 16 - i
            d.line([(128 - w, y), (128 + w, y)], fill=(230, 230, 200))
    elif n == 14:  # planet in space
        img = Image.new("RGB", (W, H), (2, 0, 12))
        stars(img, 180)
        planet = field(60, 60, lambda x, y: ramp([(255, 160, 60), (200, 80, 40), (120, 30, 60)],
                                                  (y + 6 * math.sin(x / 6)) / 60))
        mask = Image.new("L", (60, 60), 0)
        ImageDraw.Draw(mask).ellipse([0, 0, 59, 59], fill=255)
        img.paste(planet, (150, 30), mask)
        d = ImageDraw.Draw(img)
        d.ellipse([130, 52, 230, 68], outline=(230, 200, 160), width=2)
        img.paste(planet.crop((0, 0, 60, 24)), (150, 30), mask.crop((0, 0, 60, 24)))
    elif n == 15:  # galaxy swirl
        def px(x, y):
            dx, dy = (x - W / 2) / 1.0, (y - H / 2) * 2
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            arm = 0.5 + 0.5 * math.cos(2 * a - r / 14)
            v = arm * math.exp(-r / 70) + math.exp(-r / 10)
            return ramp([(2, 0, 14), (90, 30, 160), (200, 120, 255), (255, 255, 255)], v)
        img = field(W, H, px)
        stars(img, 90)
    elif n == 16:  # field of flowers
        img = vgradient(W, H, (120, 190, 255), (210, 235, 255))
        img.paste(vgradient(W, 60, (60, 170, 50), (30, 110, 30)), (0, 68))
        d = ImageDraw.Draw(img)
        for _ in range(160):
            x, y = rnd.uniform(0, W), rnd.uniform(72, H)
            r = 1 + (y - 70) / 25
            d.ellipse([x - r, y - r, x + r, y + r], fill=hsv(rnd.choice((0.0, 0.1, 0.15, 0.85, 0.75)), 0.7, 1.0))
    elif n == 17:  # autumn trees
        img = vgradient(W, H, (150, 200, 255), (250, 230, 200))
        img.paste(vgradient(W, 26, (200, 120, 40), (150, 80, 30)), (0, 102))
        d = ImageDraw.Draw(img)
        for x in (40, 110, 190, 240):
            d.rectangle([x - 3, 70, x + 3, 106], fill=(90, 50, 20))
            for _ in range(40):
                a, r = rnd.uniform(0, TAU), rnd.uniform(0, 22)
                cx, cy = x + r * math.cos(a), 56 + r * 0.8 * math.sin(a)
                d.ellipse([cx - 5, cy - 5, cx + 5, cy + 5], fill=hsv(rnd.uniform(0.0, 0.12), 0.9, rnd.uniform(0.7, 1.0)))
    elif n == 18:  # cloudy sky
        img = vgradient(W, H, (40, 110, 220), (150, 200, 250))
        layer = Image.new("RGB", (W, H), BLACK)
        d = ImageDraw.Draw(layer)
        for _ in range(26):
            x, y, r = rnd.uniform(-20, W + 20), rnd.uniform(10, 110), rnd.uniform(10, 24)
            d.ellipse([x - r * 1.6, y - r * 0.8, x + r * 1.6, y + r * 0.8], fill=(200, 200, 200))
        img = ImageChops.add(img, layer.filter(ImageFilter.GaussianBlur(5)))
    elif n == 19:  # under water
        img = vgradient(W, H, (0, 160, 200), (0, 30, 80))
        layer = Image.new("RGB", (W, H), BLACK)
        d = ImageDraw.Draw(layer)
        for i in range(7):
            x = 20 + i * 36
            d.polygon([(x, 0), (x + 14, 0), (x + 40, H), (x + 20, H)], fill=(40, 60, 60))
        img = ImageChops.add(img, layer.filter(ImageFilter.GaussianBlur(6)))
        d = ImageDraw.Draw(img)
        for _ in range(18):
            x, y, r = rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(1, 4)
            d.ellipse([x - r, y - r, x + r, y + r], outline=(200, 250, 255))
        for x in range(0, W, 12):
            h = rnd.uniform(15, 40)
            d.line([(x + 4 * math.sin(j / 4), H - j) for j in range(int(h))], fill=(0, 140, 60), width=3)
    elif n == 20:  # soft bokeh lights
        img = vgradient(W, H, (30, 0, 40), (0, 10, 40))
        layer = Image.new("RGB", (W, H), BLACK)
        d = ImageDraw.Draw(layer)
        for _ in range(40):
            x, y, r = rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(4, 16)
            d.ellipse([x - r, y - r, x + r, y + r], fill=scale(hsv(rnd.uniform(0.75, 1.15), 0.7, 1.0), 0.45))
        img = ImageChops.add(img, layer.filter(ImageFilter.GaussianBlur(2)))
    elif n == 21:  # rainbow over hills
        img = vgradient(W, H, (110, 180, 255), (220, 240, 255))
        d = ImageDraw.Draw(img)
        for i, c in enumerate(PALETTES["rainbow"]):
            r = 110 - i * 6
            d.arc([W / 2 - r, 120 - r, W / 2 + r, 120 + r], 180, 360, fill=c, width=6)
        hills(img, (90, 200, 70), 100, 8, 40, 2)
        hills(img, (40, 150, 50), 115, 6, 30, 0)
    else:          # lighthouse at night
        img = vgradient(W, H, (10, 10, 40), (40, 40, 90))
        stars(img, 60, top=60)
        beam = Image.new("RGB", (W, H), BLACK)
        ImageDraw.Draw(beam).polygon([(72, 44), (256, 10), (256, 60)], fill=(120, 110, 60))
        img = ImageChops.add(img, beam.filter(ImageFilter.GaussianBlur(4)))
        d = ImageDraw.Draw(img)
        d.polygon([(62, 100), (66, 48), (78, 48), (82, 100)], fill=(230, 230, 230))
        for y in (60, 76, 92):
            d.polygon([(64.5, y), (79.5, y), (80, y + 6), (64, y + 6)], fill=(220, 30, 30))
        d.rectangle([64, 40, 80, 48], fill=(255, 240, 140))
        d.polygon([(62, 40), (72, 30), (82, 40)], fill=(220, 30, 30))
        img.paste(vgradient(W, 28, (10, 20, 60), (5, 5, 25)), (0, 100))
        d = ImageDraw.Draw(img)
        d.polygon([(30, 100), (50, 94), (100, 94), (120, 100)], fill=(30, 30, 40))
    return img


# ---------------------------------------------------------------- all of "gif"


def gif_names():
    runs = [("b", 1, 25, "gif"), ("c", 1, 21, "gif"), ("d", 1, 30, "gif"), ("e", 1, 27, "gif"),
            ("f", 1, 36, "gif"), ("k", 1, 4, "gif"), ("l", 1, 4, "gif"), ("m", 1, 8, "png"),
            ("m", 10, 10, "jpg"), ("m", 11, 11, "png"), ("m", 12, 22, "jpg")]
    return ["%s%02d.%s" % (p, n, ext) for p, a, b, ext in runs for n in range(a, b + 1)]


def write_gif_category(root):
    folder = os.path.join(root, "background", "gif")
    os.makedirs(folder, exist_ok=True)
    b_palettes = ["rainbow", "fire", "ocean", "forest", "candy"]
    e_palettes = ["ocean", "neon", "sunset"]
    for name in gif_names():
        letter, number = name[0], int(name[1:3])
        path = os.path.join(folder, name)
        i = number - 1
        if letter == "b":
            frames = b_frames(i % 5, b_palettes[(i // 5 + i) % 5])
        elif letter == "c":
            frames = c_frames(i % 7, COLOUR_PAIRS[(i % 7 + 2 * (i // 7)) % len(COLOUR_PAIRS)])
        elif letter == "d":
            frames = d_frames(i % 10, i // 10)
        elif letter == "e":
            style = i % 9
            pals = {0: ["ocean", "sunset", "candy"], 1: ["forest", "neon", "rainbow"],
                    5: ["fire", "candy", "ice"], 6: ["ocean", "sunset", "ice"]}.get(style, e_palettes)
            frames = e_frames(style, pals[i // 9])
        elif letter == "f":
            frames = f_frames(i % 12, i // 12)
        elif letter == "k":
            frames = k_frames(i)
        elif letter == "l":
            frames = l_frames(i)
        else:
            save_still(path, m_picture(number))
            continue
        save_gif(path, frames)


# -------------------------------------------------------------- XC and XCZ textures


def xc_frames(i, n=8, w=128, h=32):
    """Bright everywhere: a texture colours the lit pixels of text."""
    styles = [
        ("h", "rainbow"), ("v", "rainbow"), ("d", "rainbow"), ("stripes", ((255, 40, 0), (255, 220, 0))),
        ("v", "fire"), ("v", "ice"), ("shine", "gold"), ("hue", None), ("h", "neon"), ("v", "sunset"),
        ("checks", ((255, 0, 180), (0, 230, 255))), ("sparkle", "gold"), ("d", "candy"), ("h", "lime"),
        ("stripes", ((0, 120, 255), (255, 255, 255))), ("shine", "ice"), ("v", "neon"), ("d", "fire"),
        ("waves", "rainbow"), ("checks", ((255, 230, 0), (0, 220, 80))), ("sparkle", "ice"), ("waves", "sunset"),
    ]
    style, arg = styles[i]
    frames = []
    for f in range(n):
        t = f / n
        if style == "h":
            img = field(w, h, lambda x, y: cyclic(PALETTES[arg], x / w - t))
        elif style == "v":
            img = field(w, h, lambda x, y: cyclic(PALETTES[arg], y / h + t))
        elif style == "d":
            img = field(w, h, lambda x, y: cyclic(PALETTES[arg], (x + y) / 64 - t))
        elif style == "stripes":
            a, b = arg
            img = field(w, h, lambda x, y: a if ((x + y + t * 16) // 8) % 2 == 0 else b)
        elif style == "shine":
            stops = PALETTES[arg]
            sweep = -20 + t * (w + 40)
            img = field(w, h, lambda x, y: mix(ramp(stops[:3], y / h * 0.8 + 0.1), (255, 255, 255),
                                               max(0.0, 1 - abs(x + y * 0.5 - sweep) / 10)))
        elif style == "hue":
            img = field(w, h, lambda x, y: hsv(t + x / w * 0.15, 0.9, 1.0))
        elif style == "checks":
            a, b = arg
            img = field(w, h, lambda x, y: a if ((x + int(t * 16)) // 8 + y // 8) % 2 == 0 else b)
        elif style == "sparkle":
            stops = PALETTES[arg]
            base = field(w, h, lambda x, y: ramp(stops[:3], y / h))
            d = ImageDraw.Draw(base)
            r = random.Random(3 + i)
            for k in range(24):
                x, y, ph = r.uniform(0, w), r.uniform(0, h), r.random()
                if math.sin(TAU * (t + ph)) > 0.4:
                    d.line([(x - 2, y), (x + 2, y)], fill=(255, 255, 255))
                    d.line([(x, y - 2), (x, y + 2)], fill=(255, 255, 255))
            img = base
        else:  # waves
            img = field(w, h, lambda x, y: cyclic(PALETTES[arg], y / h + 0.15 * math.sin(TAU * (x / 48 - t))))
        frames.append(bright(img))
    return frames


def bright(img, floor=170):
    """Lifts dark tones: a texture that is dark somewhere hides the text there."""
    h, s, v = img.convert("HSV").split()
    return Image.merge("HSV", (h, s, v.point(lambda a: max(a, floor)))).convert("RGB")


def write_textures(root):
    xc = os.path.join(root, "background", "XC")
    os.makedirs(xc, exist_ok=True)
    for i in range(22):
        save_gif(os.path.join(xc, "%d.gif" % (i + 1)), xc_frames(i), colours=256)

    xcz = os.path.join(root, "background", "XCZ")
    os.makedirs(xcz, exist_ok=True)
    w, h = 128, 64
    grads = [
        ("v", [(255, 250, 200), (255, 200, 40), (200, 120, 0), (255, 220, 80)]),      # gold
        ("v", [(255, 255, 255), (170, 180, 200), (110, 120, 140), (220, 230, 240)]),  # silver
        ("v", [(255, 255, 120), (255, 160, 0), (255, 40, 0)]),                        # fire
        ("v", [(255, 255, 255), (120, 220, 255), (0, 100, 255)]),                     # ice
        ("v", PALETTES["rainbow"]),
        ("h", PALETTES["rainbow"]),
        ("v", [(255, 230, 0), (255, 100, 0), (220, 0, 120)]),                         # sunset
        ("v", [(220, 255, 60), (40, 220, 60), (0, 140, 80)]),                         # leaf
        ("v", [(255, 160, 255), (200, 60, 255), (100, 0, 220)]),                      # violet
        ("v", [(0, 255, 255), (255, 0, 255)]),                                        # neon
        ("h", [(255, 0, 0), (255, 255, 0), (255, 0, 0)]),
        ("h", [(0, 160, 255), (0, 255, 160), (0, 160, 255)]),
        ("d", PALETTES["rainbow"]),
        ("d", [(255, 80, 160), (255, 220, 120), (255, 80, 160)]),
        ("bands", [(255, 40, 40), (255, 255, 255)]),
        ("bands", [(255, 200, 0), (255, 80, 0)]),
        ("v", [(255, 255, 255), (255, 60, 60), (255, 255, 255)]),                     # red stripe
        ("v", [(80, 255, 255), (255, 255, 255), (80, 160, 255)]),
        ("r", [(255, 255, 255), (255, 230, 60), (255, 100, 0)]),                      # glow
        ("h", [(255, 0, 128), (255, 128, 0), (255, 255, 0), (0, 255, 128), (0, 128, 255), (255, 0, 128)]),
    ]
    for i, (kind, stops) in enumerate(grads):
        if kind == "v":
            img = field(w, h, lambda x, y: ramp(stops, y / (h - 1)))
        elif kind == "h":
            img = field(w, h, lambda x, y: ramp(stops, x / (w - 1)))
        elif kind == "d":
            img = field(w, h, lambda x, y: cyclic(stops, (x + y) / 96))
        elif kind == "bands":
            img = field(w, h, lambda x, y: mix(stops[0], stops[1], 0.5 + 0.5 * math.cos(TAU * y / 16)))
        else:
            img = field(w, h, lambda x, y: ramp(stops, math.hypot((x - w / 2) / 2, y - h / 2) / 36))
        img.save(os.path.join(xcz, "%d.png" % i), format="PNG", optimize=True)


# ---------------------------------------------------------------------- borders


def lace_strip(height, number):
    """A border strip 32 pixels long; the pattern repeats along the edge."""
    w = 32
    palettes = [
        [(255, 0, 0)], [(0, 255, 0)], [(255, 255, 0)], None,
        [(255, 0, 0), (255, 255, 0)], [(0, 120, 255), (255, 255, 255)], [(255, 0, 255), (0, 255, 255)],
        [(255, 120, 0), (0, 200, 255)],
    ]
    colours = palettes[number - 1]
    img = Image.new("RGB", (w, height), BLACK)
    d = ImageDraw.Draw(img)

    def colour(i):
        return hsv(i / 4) if colours is None else colours[i % len(colours)]

    style = (number - 1 + height) % 4
    if height == 1:
        for i in range(4):
            seg = 8 if number % 2 else 6
            d.line([(i * 8, 0), (i * 8 + seg - 1, 0)], fill=colour(i))
    elif style == 0:    # dashes
        for i in range(4):
            d.rectangle([i * 8, 0, i * 8 + 5, height - 1], fill=colour(i))
    elif style == 1:    # beads
        for i in range(32 // (height + 2)):
            x = i * (height + 2)
            d.ellipse([x, 0, x + height - 1, height - 1], fill=colour(i))
    elif style == 2:    # chevrons
        for i in range(4):
            for y in range(height):
                x0 = i * 8 + y
                d.line([(x0, y), (x0 + 3, y)], fill=colour(i))
    else:               # two lines with a running light
        d.line([(0, 0), (w, 0)], fill=colour(0))
        d.line([(0, height - 1), (w, height - 1)], fill=colour(1))
        d.rectangle([0, 0, 7, height - 1], fill=(255, 255, 255))
    return img


def write_lace(root):
    folder = os.path.join(root, "lace")
    os.makedirs(folder, exist_ok=True)
    names = []
    for height in (1, 2, 3, 4):
        for number in range(1, 9):
            name = "%02d%03d%03d.bmp" % (height, height, number)
            lace_strip(height, number).save(os.path.join(folder, name), format="BMP")
            names.append(name)
    # the border panel lists the built-in borders from this file, in this order
    with open(os.path.join(root, "lace.json"), "w", encoding="utf-8") as f:
        json.dump(names, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- layout pictures


def write_layouts(root):
    folder = os.path.join(root, "layout")
    os.makedirs(folder, exist_ok=True)
    w, h = 160, 80
    m = 6
    W, H = w - 2 * m, h - 2 * m
    D = W // 3
    templates = [
        [("t", 0, 0, W, H)],
        [("t", 0, 0, W, 2 * (H // 3)), ("t", 0, 2 * (H // 3), W, H - 2 * (H // 3))],
        [("t", 0, 0, W, H // 2), ("t", 0, H // 2, W, H // 2)],
        [("t", 0, 0, W // 2, H), ("t", W // 2, 0, W // 2, H)],
        [("t", 0, 0, W // 3, H), ("t", W // 3, 0, W // 3, H), ("t", 2 * (W // 3), 0, W - 2 * (W // 3), H)],
        [("t", 0, 0, W, H // 3), ("t", 0, H // 3, W, H // 3), ("t", 0, 2 * (H // 3), W, H - 2 * (H // 3))],
        [("t", 0, k * (H // 4), W, H // 4) for k in range(3)] + [("t", 0, 3 * (H // 4), W, H - 3 * (H // 4))],
        [("t", k * (W // 4), 0, W // 4, H) for k in range(3)] + [("t", 3 * (W // 4), 0, W - 3 * (W // 4), H)],
        [("t", 0, 0, W // 2, H // 2), ("t", W // 2, 0, W // 2, H // 2), ("t", 0, H // 2, W // 2, H // 2),
         ("t", W // 2, H // 2, W // 2, H // 2)],
        [("t", 0, 0, W - H, H), ("c", W - H, 0, H, H)],
        [("t", 0, 0, W - D, H), ("d", W - D, 0, D, H)],
        [("c", 0, 0, H, H), ("t", H, 0, W - H, H)],
        [("d", 0, 0, D, H), ("t", D, 0, W - D, H)],
        [("p", 0, 0, W, H)],
    ]
    colours = {"t": (0, 200, 255), "c": (255, 200, 0), "d": (120, 255, 80), "p": (255, 120, 200)}
    k = 3
    for index, cells in enumerate(templates):
        def draw(img, d, k, cells=cells):
            d.rounded_rectangle([0, 0, w * k - 1, h * k - 1], radius=6 * k, fill=(28, 30, 40))
            d.rectangle([(m - 2) * k, (m - 2) * k, (w - m + 2) * k, (h - m + 2) * k], fill=(6, 6, 10))
            for kind, x, y, cw, ch in cells:
                x0, y0 = (m + x) * k, (m + y) * k
                x1, y1 = (m + x + cw) * k, (m + y + ch) * k
                c = colours[kind]
                d.rectangle([x0 + k, y0 + k, x1 - k, y1 - k], fill=scale(c, 0.18), outline=c, width=k)
                cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
                s = min(x1 - x0, y1 - y0)
                if kind == "t":
                    size = max(6, int(min(s * 0.55, (x1 - x0) * 0.28) / k))
                    fnt = font(size * k)
                    d.text((cx, cy), "Aa", fill=c, font=fnt, anchor="mm")
                elif kind == "c":
                    r = s * 0.36
                    d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=c, width=2 * k)
                    for j in range(12):
                        a = j * TAU / 12
                        d.line([(cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a)),
                                (cx + r * 0.95 * math.cos(a), cy + r * 0.95 * math.sin(a))], fill=c, width=k)
                    d.line([(cx, cy), (cx + r * 0.45, cy - r * 0.3)], fill=c, width=2 * k)
                    d.line([(cx, cy), (cx, cy - r * 0.7)], fill=c, width=k + 1)
                elif kind == "d":
                    fw = (x1 - x0) * 0.7
                    fh = s * 0.6
                    d.rectangle([cx - fw / 2, cy - fh / 2, cx + fw / 2, cy + fh / 2], outline=c, width=k)
                    d.rectangle([cx - fw / 2, cy - fh / 2, cx + fw / 2, cy - fh / 2 + fh * 0.25], fill=c)
                    for row in range(2):
                        for col in range(3):
                            gx = cx - fw / 2 + fw * (col + 0.5) / 3
                            gy = cy - fh / 2 + fh * (0.45 + row * 0.3)
                            d.rectangle([gx - 2 * k, gy - 2 * k, gx + 2 * k, gy + 2 * k], fill=c)
                else:
                    bw, bh = (x1 - x0) * 0.34, s * 0.5
                    d.polygon([(cx - bw, cy + bh / 2), (cx - bw * 0.3, cy - bh / 2), (cx + bw * 0.15, cy + bh * 0.1),
                               (cx + bw * 0.45, cy - bh * 0.15), (cx + bw, cy + bh / 2)], fill=c)
                    d.ellipse([cx + bw * 0.35, cy - bh * 0.75, cx + bw * 0.65, cy - bh * 0.45], fill=(255, 230, 80))
        img = smooth(w, h, draw, k)
        img.save(os.path.join(folder, "%d.png" % index), format="PNG", optimize=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    write_simple(root)
    write_textures(root)
    write_lace(root)
    write_layouts(root)
    write_gif_category(root)


if __name__ == "__main__":
    main()
