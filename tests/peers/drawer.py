#!/usr/bin/python3
"""Independent peer for the drawer's background steps: the program background behind an
area preview, the composition of an area background into rendered text, and grey.

Input (stdin, JSON): {"out": folder, "cases": [case, ...]}; each case writes
<out>/<name>.png and prints nothing else. Cases:
- {"name", "op": "compose", "content": png, "picture": png, "mode": 0 | 2,
   "screen": [W, H], "rect": [x, y, w, h]}
  The program background is the picture placed for the screen size (mode 0: stretched
  over the whole screen; mode 2: natural size, centred in a frame of min(picture, screen)),
  drawn on black and repeated from (0, 0) over the screen. The part under rect is cut out
  (pixels outside the screen are 0). Every content pixel whose red, green and blue are all
  0 takes the red, green and blue of the cut-out pixel at the same (x, y), where both
  images have one; its alpha stays.
- {"name", "op": "apply", "image": png, "size": [w, h], "texture": png or null,
   "picture": png or null, "xc": bool}
  Texture first: stretched over (0, 0, w, h) on black; every image pixel with a non-zero
  colour channel takes the texture's colour. Then the picture: with xc it is stretched over
  the target, and every pixel with a non-zero colour channel takes its colour; otherwise it
  is placed as in mode 2 and repeated, and every all-black pixel takes its colour.
- {"name", "op": "gray", "image": png}: every channel (5 R + 16 G + 11 B) >> 5, alpha kept.

Stretching samples nearest at pixel centres: source x = ((2 dx + 1) * w) // (2 * placed
width). A picture pixel is composed over black by its alpha: c = (s * a + 127) // 255.
"""
import json
import sys

from PIL import Image


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def load(path):
    im = Image.open(path).convert("RGBA")
    return im.size, list(im.getdata())


def over_black(p):
    r, g, b, a = p
    if a == 255:
        return p
    return ((r * a + 127) // 255, (g * a + 127) // 255, (b * a + 127) // 255, 255)


class Frame:
    """A picture placed in a frame of fw x fh on black."""

    def __init__(self, size, pixels, fw, fh, place):
        self.w, self.h = size
        self.pixels = pixels
        self.fw, self.fh = fw, fh
        self.px, self.py, self.pw, self.ph = place

    def pixel(self, fx, fy):
        if not (self.px <= fx < self.px + self.pw and self.py <= fy < self.py + self.ph):
            return (0, 0, 0, 255)
        sx = ((2 * (fx - self.px) + 1) * self.w) // (2 * self.pw)
        sy = ((2 * (fy - self.py) + 1) * self.h) // (2 * self.ph)
        return over_black(self.pixels[sy * self.w + sx])

    def tiled(self, x, y):
        return self.pixel(x % self.fw, y % self.fh)


def frame_for(path, mode, tw, th):
    size, pixels = load(path)
    w, h = size
    if mode == 0:
        return Frame(size, pixels, tw, th, (0, 0, tw, th))
    fw, fh = min(w, tw), min(h, th)
    return Frame(size, pixels, fw, fh, (tdiv(fw - w, 2), tdiv(fh - h, 2), w, h))


def nonblack(p):
    return p[0] or p[1] or p[2]


def compose(case):
    (cw, ch), content = load(case["content"])
    W, H = case["screen"]
    x0, y0, w, h = case["rect"]
    frame = frame_for(case["picture"], case["mode"], W, H)
    out = list(content)
    for y in range(min(ch, h)):
        for x in range(min(cw, w)):
            p = content[y * cw + x]
            if nonblack(p):
                continue
            X, Y = x0 + x, y0 + y
            if 0 <= X < W and 0 <= Y < H:
                c = frame.tiled(X, Y)
            else:
                c = (0, 0, 0, 0)
            out[y * cw + x] = (c[0], c[1], c[2], p[3])
    return (cw, ch), out


def apply(case):
    (iw, ih), image = load(case["image"])
    tw, th = case["size"]
    out = list(image)
    if case.get("texture"):
        tex = frame_for(case["texture"], 0, tw, th)
        for y in range(min(ih, th)):
            for x in range(min(iw, tw)):
                p = out[y * iw + x]
                if nonblack(p):
                    c = tex.pixel(x, y)
                    out[y * iw + x] = (c[0], c[1], c[2], p[3])
    if case.get("picture"):
        xc = case.get("xc", False)
        pic = frame_for(case["picture"], 0 if xc else 2, tw, th)
        for y in range(min(ih, th)):
            for x in range(min(iw, tw)):
                p = out[y * iw + x]
                if bool(nonblack(p)) != xc:
                    continue
                c = pic.tiled(x, y)
                out[y * iw + x] = (c[0], c[1], c[2], p[3])
    return (iw, ih), out


def gray(case):
    size, image = load(case["image"])
    out = []
    for r, g, b, a in image:
        v = (5 * r + 16 * g + 11 * b) >> 5
        out.append((v, v, v, a))
    return size, out


def main():
    request = json.load(sys.stdin)
    ops = {"compose": compose, "apply": apply, "gray": gray}
    for case in request["cases"]:
        size, pixels = ops[case["op"]](case)
        im = Image.new("RGBA", size)
        im.putdata(pixels)
        im.save("%s/%s.png" % (request["out"], case["name"]))


if __name__ == "__main__":
    main()
