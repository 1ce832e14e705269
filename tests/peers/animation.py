#!/usr/bin/python3
"""Peer of the animated caption's frames, composed from the character records alone.

    animation.py frames JOB.json.. writes OUT/frame_NNNN.png for every frame of the style and
                                   prints the frame count, one line per job
    animation.py count JOB.json..  prints the frame count of the style's loops only, one line
                                   per job

JOB: {"W", "H", "bg": [r, g, b, a], "charSP", "style", "text": PNG of the text image
(frames), "Tw", "Th", "widths": [...], "random": [...] (style 8), "out": folder}.

Frames are drawn for the styles that move whole characters or rows (0-5, 7, 8); counts for
every style. Integer divisions truncate toward zero; a step below 1 counts as 1; a
character that has come to rest never holds the next one back (style 19).
"""
import json
import math
import os
import sys


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Canvas:
    def __init__(self, job):
        from PIL import Image
        self.Image = Image
        self.W, self.H = job["W"], job["H"]
        self.bg = tuple(job["bg"])
        self.im = Image.new("RGBA", (self.W, self.H), self.bg)
        self.frames = []

    def clear(self, x=0, y=0, w=None, h=None):
        w = self.W if w is None else w
        h = self.H if h is None else h
        if w <= 0 or h <= 0:
            return
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.W), min(y + h, self.H)
        if x1 > x0 and y1 > y0:
            self.im.paste(self.bg, (x0, y0, x1, y1))

    def draw(self, x, y, img):
        # Source over: opaque pixels are copied, the transparent edge of a record cut past the
        # text image leaves the canvas as it is.
        self.im.paste(img, (x, y), img)

    def emit(self):
        self.frames.append(self.im.copy())


def layout(job):
    W, H, Tw, Th = job["W"], job["H"], job["Tw"], job["Th"]
    ox, oy = tdiv(W - Tw, 2), tdiv(H - Th, 2)
    xs, x = [], ox
    for w in job["widths"]:
        xs.append(x)
        x += w
    return W, H, Tw, Th, ox, oy, xs


def wave_positions(n, H, Th, oy):
    """Yields the vertical positions of every frame of style 5."""
    a = max(tdiv(H - Th, 10), 1)
    top, bottom = oy - 5 * a, oy + 5 * a
    Y = [oy] * n
    for _ in range(n - 1):
        if Y[0] in (top, bottom):
            a = -a
        for k in range(n - 2, 0, -1):
            Y[k] = Y[k - 1]
        Y[0] -= a
    c = -1
    while True:
        yield list(Y)
        if c == -1:
            if Y[n - 1] < oy:
                c = 0
        else:
            c += 1
            if c == 18:
                return
        for k in range(n - 1, 0, -1):
            Y[k] = Y[k - 1]
        if Y[0] in (top, bottom):
            a = -a
        Y[0] -= a


def shear_angles():
    out, a, state = [], 0, 0
    while True:
        out.append(a)
        if state == 0:
            a -= 5
            if a < -33:
                a, state = -30, 1
        elif state == 1:
            a += 5
            if a > 34:
                a, state = 30, 2
        elif state == 2:
            a -= 5
            if a < -3:
                a, state = 0, 3
        else:
            return out


def card_factors():
    out, f, step = [], 1.0, 0.2
    while True:
        out.append(f)
        f -= step
        if f < -1.0:
            step, f = -step, -1.0
        if abs(f) < 0.00001:
            f -= step
        if f > 1.0 and step < 0:
            return out


def frames(job):
    W, H, Tw, Th, ox, oy, xs = layout(job)
    cv = Canvas(job)
    text = cv.Image.open(job["text"]).convert("RGBA")
    widths = job["widths"]
    n = len(widths)
    sp = job["charSP"]
    chars, off = [], 0
    for w in widths:
        chars.append(text.crop((off, 0, off + w, Th)))
        off += w
    s8w, s8h = max(tdiv(W, 8), 1), max(tdiv(H, 8), 1)
    style = job["style"]
    if style == 0:
        for i in range(n):
            p = W - s8w
            while p >= xs[i] - s8w + 1:
                q = max(p, xs[i])
                cv.clear(q, 0, W - q, H)
                cv.draw(q, oy, chars[i])
                cv.emit()
                p = q - s8w
    elif style == 1:
        X = ox + Tw + sp
        for i in range(n - 1, -1, -1):
            e = X - widths[i]
            p = s8w - widths[i]
            while p <= e + s8w - 1:
                q = min(p, e)
                cv.clear(0, 0, widths[i] + q + sp, H)
                cv.draw(q, oy, chars[i])
                cv.emit()
                p = q + s8w
            X = e - sp
    elif style in (2, 3):
        for i in range(n):
            y = 8 - Th if style == 2 else H - 8
            while (y <= oy + s8h - 1) if style == 2 else (y >= oy - s8h + 1):
                q = min(y, oy) if style == 2 else max(y, oy)
                cv.clear(xs[i], 0, widths[i], H)
                cv.draw(xs[i], q, chars[i])
                cv.emit()
                y = q + s8h if style == 2 else q - s8h
    elif style == 4:
        cv.clear()
        cv.emit()
        for i in range(n):
            cv.clear(xs[i], 0, widths[i], H)
            cv.draw(xs[i], oy, chars[i])
            cv.emit()
    elif style == 5:
        for Y in wave_positions(n, H, Th, oy):
            cv.clear()
            for i in range(n):
                cv.draw(xs[i], Y[i], chars[i])
            cv.emit()
    elif style == 7:
        for a in shear_angles():
            cv.clear()
            t = math.tan(a * 3.141592653589793 / 180.0)
            for r in range(Th - 1):
                cv.draw(ox + int((Th - r) * t), oy + r, text.crop((0, r, Tw, r + 1)))
            cv.emit()
    elif style == 8:
        rnd = iter(job["random"])
        for k in range(30):
            cv.clear()
            if k < 29:
                for i in range(n):
                    d = next(rnd) & 3
                    x, y = xs[i], oy
                    if d == 0:
                        x -= 5
                    elif d == 1:
                        y -= 5
                    elif d == 2:
                        x += 5
                    else:
                        y += 5
                    cv.draw(x, y, chars[i])
            else:
                cv.draw(ox, oy, text)
            cv.emit()
    else:
        raise SystemExit("no frames for style %d" % style)
    os.makedirs(job["out"], exist_ok=True)
    for k, im in enumerate(cv.frames):
        im.save(os.path.join(job["out"], "frame_%04d.png" % k))
    return len(cv.frames)


def count(job):
    W, H, Tw, Th, ox, oy, xs = layout(job)
    widths = job["widths"]
    n = len(widths)
    sp = job["charSP"]
    s8w, s8h = max(tdiv(W, 8), 1), max(tdiv(H, 8), 1)
    style = job["style"]
    total = 0
    if style == 0:
        for i in range(n):
            p = W - s8w
            while p >= xs[i] - s8w + 1:
                q = max(p, xs[i])
                total += 1
                p = q - s8w
    elif style == 1:
        X = ox + Tw + sp
        for i in range(n - 1, -1, -1):
            e = X - widths[i]
            p = s8w - widths[i]
            while p <= e + s8w - 1:
                total += 1
                p = min(p, e) + s8w
            X = e - sp
    elif style == 2:
        for i in range(n):
            y = 8 - Th
            while y <= oy + s8h - 1:
                total += 1
                y = min(y, oy) + s8h
    elif style == 3:
        for i in range(n):
            y = H - 8
            while y >= oy - s8h + 1:
                total += 1
                y = max(y, oy) - s8h
    elif style == 4:
        total = n + 1
    elif style in (5, 10) and Th >= H:
        total = 1
    elif style == 5:
        total = sum(1 for _ in wave_positions(n, H, Th, oy))
    elif style == 6:
        sx, sy = max(tdiv(Tw, 10), 1), max(tdiv(Th, 10), 1)
        k, phase = 0, "grow"
        while True:
            sw = sx * k if sx * k > 0 and sy * k > 0 else 0
            if phase == "grow" and sw > W:
                phase = "shrink"
            elif phase == "shrink" and sw < Tw:
                phase = "done"
            total += 1
            if phase == "done":
                break
            k += 1 if phase == "grow" else -1
    elif style == 7:
        total = len(shear_angles())
    elif style == 8:
        total = 30
    elif style == 9:
        total = 11 * n
    elif style == 10:
        for i in range(n):
            f = H / Th
            while f >= 1 - 0.0001:
                total += 1
                f -= 0.1
    elif style == 11:
        total = len(range(0, 361, 15))
    elif style == 12:
        s = max(tdiv(W, 32), 1)
        p = W - s
        while p >= ox - s + 1:
            total += 1
            p -= s
    elif style == 13:
        s = max(tdiv(H, 8), 1)
        h = Th
        while True:
            total += 1
            h -= s
            if h < 1:
                h, s = -h, -s
            if s < 0 and Th < h <= Th - s - 1:
                h = Th
            if s < 0 and h == Th - s:
                break
    elif style == 14:
        Hs = [Th] * n
        d = max(tdiv(Th, 16), 1)
        while True:
            total += 1
            if Hs[0] < d and d > 0:
                d, Hs[0] = -d, 0
            if Hs[n - 1] == Th and d < 0:
                break
            for k in range(n - 1, 0, -1):
                Hs[k] = Hs[k - 1]
            Hs[0] -= d
            if d < 0 and Hs[0] >= Th:
                Hs[0] = Th
    elif style == 15:
        total = 9
    elif style == 16:
        total = 28
    elif style in (17, 18):
        total = len(card_factors())
    elif style == 19:
        fl = [[float(W), float(xs[i]), 0.0, (W - xs[i]) * 0.0625, oy * 0.0625] for i in range(n)]
        done = False
        while not done:
            for i in range(n):
                f = fl[i]
                if f[0] <= f[1]:
                    f[0], f[2] = f[1], float(oy)
                if i == n - 1 and abs(f[0] - f[1]) < 0.1:
                    done = True
                    break
                flying = f[0] > f[1]
                f[0] -= f[3]
                f[2] = min(f[2] + f[4], float(oy))
                if flying and Th + f[0] > W and i != n - 1:
                    break
            total += 1
    return total


def main():
    mode = sys.argv[1]
    for path in sys.argv[2:]:
        with open(path) as fh:
            job = json.load(fh)
        print(frames(job) if mode == "frames" else count(job))


if __name__ == "__main__":
    main()
