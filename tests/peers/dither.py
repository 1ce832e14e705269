#!/usr/bin/env python3
"""Error-diffusion dithering as the controller's picture pipeline does it, written
independently, standard library only.

    dither.py WIDTH HEIGHT PIXELSIZE BITS   raw rows on stdin (no padding), raw rows out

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


def main():
    w, h, ps, k = (int(a) for a in sys.argv[1:5])
    buf = bytearray(sys.stdin.buffer.read())
    assert len(buf) == w * h * ps
    sys.stdout.buffer.write(bytes(dither(buf, w, h, ps, k)))


if __name__ == "__main__":
    main()
