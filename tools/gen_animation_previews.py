#!/usr/bin/python3
"""Draws the 20 animation-style previews into resources/animation/0.gif … 19.gif.

    /usr/bin/python3 tools/gen_animation_previews.py [--png build/sorvane-png] [--out FOLDER]

Each preview is the style's own frames as the program makes them for a controller: the
PNG tool draws a sample text in an area of the size the caption panel's style grid shows
(74 x 34), in the built-in Hei font and a fixed colour, and the frames become one looping
GIF. The tool runs in an empty settings store inside a private network namespace, as
every run of the program here does. Needs Pillow (python3-pil) and a build of sorvane-png.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
DEFAULT_OUT = os.path.join(REPO, "resources", "animation")
DEFAULT_PNG = os.path.join(REPO, "build", "sorvane-png")
SIZE = (74, 34)
STYLES = 20
TEXT = "Sorvane"
FRAME_MS = 80
HOLD_MS = 800  # the last frame stays a while before the preview starts again
SEP = "-K)H(V-"


def item_text(style):
    """An animated-caption item: the text in red, Hei at 16 pixels, centred."""
    fields = ["7", TEXT, str(style), "5", "0", "#ff0000", "thei", "9", "0", "0", "0", "0",
              "1", "1", "0", "0", "0", "0", "0", "0", "0", "0"]
    return SEP.join(fields)


def frames_of(png_tool, style, work):
    out = os.path.join(work, str(style))
    os.makedirs(out)
    command = [os.path.join(HERE, "in-netns.sh"), os.path.join(HERE, "test-sandbox.sh"), png_tool,
               "--item", item_text(style), "--size", "%dx%d" % SIZE, "--colours", "2", "--send",
               "--out", out]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL)
    names = [n for n in os.listdir(out) if re.fullmatch(r"item-send-frame\d+\.png", n)]
    names.sort(key=lambda n: int(re.search(r"\d+", n).group()))
    if not names:
        raise SystemExit("style %d gave no frames" % style)
    return [Image.open(os.path.join(out, n)).convert("RGB") for n in names]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--png", default=DEFAULT_PNG)
    ap.add_argument("--out", default=DEFAULT_OUT)
    args = ap.parse_args()
    if not os.access(args.png, os.X_OK):
        raise SystemExit("%s is missing: build first (tools/build.sh)" % args.png)
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="animation-previews-")
    try:
        for style in range(STYLES):
            frames = frames_of(args.png, style, work)
            frames = [f if f.size == SIZE else f.resize(SIZE, Image.NEAREST) for f in frames]
            durations = [FRAME_MS] * (len(frames) - 1) + [HOLD_MS]
            path = os.path.join(args.out, "%d.gif" % style)
            frames[0].save(path, save_all=True, append_images=frames[1:], duration=durations,
                           loop=0, optimize=False, disposal=1)
            print("%s %d frames" % (path, len(frames)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
