#!/usr/bin/env python3
"""Error-diffusion dithering as the controller's picture pipeline does it, written
independently, standard library only.

    dither.py WIDTH HEIGHT PIXELSIZE BITS   raw rows on stdin (no padding), raw rows out
    dither.py pipeline WIDTH HEIGHT CROP MIRROR TURNS GAMMA BITS
        32-bit pixels (blue, green, red, alpha) on stdin; prints "W H" and a line break,
        then the prepared rows: crop, clockwise quarter turns, left-right mirror, gamma,
        colour dithering. No scaling: the caller asks for the size the picture has.

Only the first min(pixelsize, 3) bytes of each pixel are touched. keep = 0xFF << (8-k)
(8 bits), low = 1 << (8-k), fill = 0xFF >> k. Every row but the last: new = b & keep,
or'ed with fill when b & low; the error b - new is spread to the neighbours with
weights 7 (right), 3 (below left), 5 (below), 1 (below right), each share
(err*w) >> 4 (floor), clamped 0..255. The last row is quantised the same way without
spreading; other bytes (alpha) stay as they are.
"""
import sys


def dither(buf, w, h, ps, k):
    keep = (0xFF << (8 - k)) & 0xFF
    low = 1 << (8 - k)
    fill = 0xFF >> k
    stride = w * ps
    for y in range(h):
        for x in range(w):
            for c in range(min(ps, 3)):
                i = y * stride + x * ps + c
                b = buf[i]
                new = (b & keep) | fill if b & low else b & keep
                buf[i] = new
                if y == h - 1:
                    continue
                err = b - new

                def add(j, weight):
                    buf[j] = max(0, min(255, buf[j] + ((err * weight) >> 4)))

                if x + 1 < w:
                    add(i + ps, 7)
                if x > 0:
                    add(i + stride - ps, 3)
                add(i + stride, 5)
                if x + 1 < w:
                    add(i + stride + ps, 1)
    return buf


def pipeline(buf, w, h, crop, mirror, turns, gamma, k):
    px = [[bytes(buf[(y * w + x) * 4:(y * w + x) * 4 + 4]) for x in range(w)] for y in range(h)]
    parts = crop.split("-")
    if len(parts) == 4 and crop != "0-0-0-0" and all(p.isdigit() for p in parts):
        left, top, cw, ch = (int(p) for p in parts)
        if (cw, ch) != (w, h):
            px = [row[left:left + cw] for row in px[top:top + ch]]
    for _ in range(turns % 4):
        # clockwise: the new row r is the old column r read from the bottom up
        px = [[px[len(px) - 1 - y][x] for y in range(len(px))] for x in range(len(px[0]))]
    if mirror:
        px = [row[::-1] for row in px]
    ow, oh = len(px[0]), len(px)
    out = bytearray(b"".join(b"".join(row) for row in px))
    if abs(gamma - 1.0) >= 1e-14:
        for i in range(len(out)):
            if i % 4 != 3:
                out[i] = int(255 * (out[i] / 255) ** (1 / gamma))
    return ow, oh, dither(out, ow, oh, 4, k)


def main():
    if sys.argv[1] == "pipeline":
        w, h = int(sys.argv[2]), int(sys.argv[3])
        crop, mirror, turns = sys.argv[4], sys.argv[5] == "1", int(sys.argv[6])
        gamma, k = float(sys.argv[7]), int(sys.argv[8])
        buf = sys.stdin.buffer.read()
        assert len(buf) == w * h * 4
        ow, oh, out = pipeline(buf, w, h, crop, mirror, turns, gamma, k)
        sys.stdout.buffer.write(b"%d %d\n" % (ow, oh) + bytes(out))
        return
    w, h, ps, k = (int(a) for a in sys.argv[1:5])
    buf = bytearray(sys.stdin.buffer.read())
    assert len(buf) == w * h * ps
    sys.stdout.buffer.write(bytes(dither(buf, w, h, ps, k)))


if __name__ == "__main__":
    main()
