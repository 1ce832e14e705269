#!/usr/bin/python3
"""Draws the 20 animation-style previews into resources/animation/0.gif … 19.gif.

    /usr/bin/python3 tools/gen_animation_previews.py [--out FOLDER]

Each preview is a still GIF at the size the caption panel's style grid shows it (74 x 34),
with the style's number and a short name. Deterministic. Needs Pillow (python3-pil).
"""
import argparse
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "resources", "animation")
SIZE = (74, 34)
NAMES = ["slide in R", "slide in L", "drop", "rise", "appear", "wave", "zoom", "lean",
         "shake", "grow", "shrink", "spin", "roll in", "flip", "ripple", "pendulum",
         "track", "card chars", "card text", "fly in"]
FONT = os.path.join(HERE, "..", "resources", "fonts", "ht.ttf")


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def draw(index):
    img = Image.new("RGB", SIZE, (0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, SIZE[0] - 1, SIZE[1] - 1], outline=(90, 90, 90))
    d.text((SIZE[0] // 2, 11), str(index), fill=(255, 60, 40), font=font(16), anchor="mm")
    d.text((SIZE[0] // 2, 26), NAMES[index], fill=(255, 210, 0), font=font(10), anchor="mm")
    return img.convert("P", palette=Image.ADAPTIVE, colors=16)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=DEFAULT_OUT)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for i in range(len(NAMES)):
        draw(i).save(os.path.join(args.out, "%d.gif" % i))


if __name__ == "__main__":
    main()
