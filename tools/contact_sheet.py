#!/usr/bin/python3
"""One overview picture of the built-in pictures, for a person to look over.

    /usr/bin/python3 tools/contact_sheet.py [--out /tmp/contact.png] [--section NAME]
                                            [--frames N] [--zoom Z]

Sections: simple, gif, XC, XCZ, lace, layout, animation (all by default). Animated files show
their middle frame, or N frames side by side with --frames. Not part of the program.
"""
import argparse
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")
BG = (40, 42, 50)
INK = (230, 230, 230)


def font(size):
    path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    return ImageFont.truetype(path, size) if os.path.exists(path) else ImageFont.load_default()


def frames_of(path, count):
    img = Image.open(path)
    n = getattr(img, "n_frames", 1)
    picks = [n // 2] if count <= 1 else [min(n - 1, i * n // count) for i in range(count)]
    out = []
    for p in picks:
        img.seek(p)
        out.append(img.convert("RGB"))
    return out, n


def bordered(path):
    """A 96 x 48 area with the border strip laid round it, as the renderer does."""
    strip = Image.open(path).convert("RGB")
    h = strip.height
    area = Image.new("RGB", (96, 48), (0, 0, 0))
    top = Image.new("RGB", (96, h))
    for x in range(0, 96, strip.width):
        top.paste(strip, (x, 0))
    area.paste(top, (0, 0))
    area.paste(top.rotate(180), (0, 48 - h))
    side = Image.new("RGB", (48, h))
    for x in range(0, 48, strip.width):
        side.paste(strip, (x, 0))
    area.paste(side.rotate(90, expand=True), (0, 0))
    area.paste(side.rotate(270, expand=True), (96 - h, 0))
    return area


def section_items(name, frames):
    """(label, picture) pairs of one section."""
    items = []
    if name == "simple":
        for n in range(1, 31):
            cell = Image.open(os.path.join(RES, "background", "simple", "%d.gif" % n)).convert("RGB")
            tile = Image.new("RGB", (48, 48))
            for y in range(0, 48, 16):
                for x in range(0, 48, 16):
                    tile.paste(cell, (x, y))
            items.append(("%d" % n, tile.resize((96, 96), Image.Resampling.NEAREST)))
    elif name == "gif":
        folder = os.path.join(RES, "background", "gif")
        for f in sorted(os.listdir(folder)):
            pics, n = frames_of(os.path.join(folder, f), frames)
            items.append(("%s%s" % (f, "" if n == 1 else " x%d" % n), strip_of(pics, (128, 64))))
    elif name == "XC":
        for n in range(1, 23):
            pics, count = frames_of(os.path.join(RES, "background", "XC", "%d.gif" % n), frames)
            items.append(("%d x%d" % (n, count), strip_of(pics, (128, 32))))
    elif name == "XCZ":
        for n in range(20):
            items.append(("%d" % n, Image.open(os.path.join(RES, "background", "XCZ", "%d.png" % n)).convert("RGB")))
    elif name == "lace":
        folder = os.path.join(RES, "lace")
        for f in sorted(os.listdir(folder)):
            items.append((f, bordered(os.path.join(folder, f)).resize((192, 96), Image.Resampling.NEAREST)))
    elif name == "animation":
        # the caption panel's previews of the 20 animation styles
        for n in range(20):
            pics, count = frames_of(os.path.join(RES, "animation", "%d.gif" % n), frames)
            items.append(("%d x%d" % (n, count), strip_of(pics, pics[0].size)))
    elif name == "layout":
        for n in range(14):
            items.append(("%d" % n, Image.open(os.path.join(RES, "layout", "%d.png" % n)).convert("RGB")))
    return items


def strip_of(pics, size):
    out = Image.new("RGB", (size[0] * len(pics) + 4 * (len(pics) - 1), size[1]), BG)
    for i, p in enumerate(pics):
        if p.size[1] > size[1] or p.size[0] > size[0]:
            p = p.resize(size, Image.Resampling.LANCZOS)
        out.paste(p, (i * (size[0] + 4), 0))
    return out


def render(sections, frames, zoom, width=1700):
    label = font(11)
    title = font(18)
    blocks = []
    for name in sections:
        items = section_items(name, frames)
        cw = max(im.width for _, im in items) * zoom + 12
        ch = max(im.height for _, im in items) * zoom + 26
        cols = max(1, (width - 20) // cw)
        rows = (len(items) + cols - 1) // cols
        block = Image.new("RGB", (width, 36 + rows * ch), BG)
        d = ImageDraw.Draw(block)
        d.text((10, 8), "%s (%d)" % (name, len(items)), fill=INK, font=title)
        for i, (text, im) in enumerate(items):
            x, y = 10 + (i % cols) * cw, 36 + (i // cols) * ch
            if zoom != 1:
                im = im.resize((im.width * zoom, im.height * zoom), Image.Resampling.NEAREST)
            block.paste(im, (x, y))
            d.text((x, y + im.height + 2), text, fill=INK, font=label)
        blocks.append(block)
    sheet = Image.new("RGB", (width, sum(b.height for b in blocks)), BG)
    y = 0
    for b in blocks:
        sheet.paste(b, (0, y))
        y += b.height
    return sheet


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default="/tmp/contact.png")
    ap.add_argument("--section", action="append")
    ap.add_argument("--frames", type=int, default=1)
    ap.add_argument("--zoom", type=int, default=1)
    ap.add_argument("--width", type=int, default=1700)
    args = ap.parse_args()
    sections = args.section or ["simple", "gif", "XC", "XCZ", "lace", "layout", "animation"]
    render(sections, args.frames, args.zoom, args.width).save(args.out)
    print(args.out)


if __name__ == "__main__":
    main()
