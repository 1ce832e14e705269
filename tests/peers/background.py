#!/usr/bin/python3
"""Independent peer for picture backgrounds: frame size, placement rectangles and frame
pixels of a picture background for a target size and a scale mode.

Input (stdin, JSON): {"out": folder, "cases": [{"name": n, "files": [png, ...],
"target": [tw, th], "mode": m}, ...]}.
Output (stdout, JSON): {name: {"frame": [w, h], "places": [[x, y, w, h], ...],
"count": n}} and, per case, <out>/<name>-<i>.png for every frame i.

Rules:
- W x H is the largest width and the largest height over the images (one per file here).
- mode 0: frame = target; every image stretched over (0, 0, tw, th).
- mode 1: s = min(1, tw / W, th / H); frame = (trunc(W s), trunc(H s)); every image w x h
  becomes trunc(w s) x trunc(h s), centred.
- mode 2: frame = (min(W, tw), min(H, th)); images at natural size, centred.
- mode 3: frame = target; image scaled by max(tw / w, th / h), sides truncated, centred.
- mode 4: as 3 with min.
- other: frame = W x H; an empty rectangle at (W / 2, H / 2); nothing drawn.
- centred: offset (frame side - image side) / 2, truncating toward zero.
- a frame: black, then the image drawn into its rectangle, clipped to the frame, sampled
  nearest-neighbour at pixel centres: source x = ((2 dx + 1) * w) // (2 * placed width);
  a pixel is composed over what lies below by its alpha:
  c = (s * a + d * (255 - a) + 127) // 255, alpha = a + (da * (255 - a) + 127) // 255.
"""
import json
import sys

from PIL import Image


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def centred(fw, fh, w, h):
    return [tdiv(fw - w, 2), tdiv(fh - h, 2), w, h]


def layout(sizes, tw, th, mode):
    W = max(w for w, _ in sizes)
    H = max(h for _, h in sizes)
    if mode == 0:
        return (tw, th), [[0, 0, tw, th] for _ in sizes]
    if mode == 1:
        s = min(1.0, tw / W, th / H)
        fw, fh = int(W * s), int(H * s)
        return (fw, fh), [centred(fw, fh, int(w * s), int(h * s)) for w, h in sizes]
    if mode == 2:
        fw, fh = min(W, tw), min(H, th)
        return (fw, fh), [centred(fw, fh, w, h) for w, h in sizes]
    if mode in (3, 4):
        places = []
        for w, h in sizes:
            pick = max if mode == 3 else min
            s = pick(tw / w, th / h)
            places.append(centred(tw, th, int(w * s), int(h * s)))
        return (tw, th), places
    return (W, H), [[tdiv(W, 2), tdiv(H, 2), 0, 0] for _ in sizes]


def draw(image, frame, place):
    fw, fh = frame
    out = [[(0, 0, 0, 255)] * fw for _ in range(fh)]
    x0, y0, pw, ph = place
    if pw <= 0 or ph <= 0:
        return out
    src = image.load()
    w, h = image.size
    for y in range(max(0, y0), min(fh, y0 + ph)):
        sy = ((2 * (y - y0) + 1) * h) // (2 * ph)
        for x in range(max(0, x0), min(fw, x0 + pw)):
            sx = ((2 * (x - x0) + 1) * w) // (2 * pw)
            r, g, b, a = src[sx, sy]
            if a == 255:
                out[y][x] = (r, g, b, 255)
            elif a > 0:
                dr, dg, db, da = out[y][x]
                mix = lambda s, d: (s * a + d * (255 - a) + 127) // 255
                out[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), a + (da * (255 - a) + 127) // 255)
    return out


def main():
    request = json.load(sys.stdin)
    folder = request["out"]
    result = {}
    for case in request["cases"]:
        images = [Image.open(f).convert("RGBA") for f in case["files"]]
        tw, th = case["target"]
        frame, places = layout([im.size for im in images], tw, th, case["mode"])
        result[case["name"]] = {"frame": list(frame), "places": places, "count": len(images)}
        if frame[0] <= 0 or frame[1] <= 0:
            continue
        for i, (im, place) in enumerate(zip(images, places)):
            rows = draw(im, frame, place)
            png = Image.new("RGBA", frame)
            png.putdata([p for row in rows for p in row])
            png.save("%s/%s-%d.png" % (folder, case["name"], i))
    sys.stdout.write(json.dumps(result))


if __name__ == "__main__":
    main()
