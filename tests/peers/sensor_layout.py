#!/usr/bin/python3
"""Peer of the sensor layout: the pieces of a sensor item's sample reading.

    sensor_layout.py < cases.json

Each case is an object: kind (0 thermo-hygrometer, 1 counter, 2 stopwatch, 3 Modbus,
4 eight-in-one, 5 Modbus slave, others), entries (the class list), colour, align, two_lines,
self_type (the item's self-defined display type), area ([w, h]), send (drawer of the play
data), lh (line height), adv (the advance of every character) and texts (the advance of
whole texts), both measured by the caller. A whole text missing from texts is measured as
the sum of its characters' advances; a number's characters are always measured one by one.

Prints, per case, "name" then one line per piece "text|kind|x,y,w,h|colour" and a last
line "size W H content CW CH", then a blank line.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixed_width import fixed_width  # noqa: E402

SELF_SEP = "-K)S(V-"
STRING_SEP = "-K)d(V-"
CLASS_SEP = "-K)C(V-"


class Layout:
    def __init__(self, case):
        self.case = case
        self.adv_table = case["adv"]
        self.text_table = case.get("texts", {})
        self.lh = case["lh"]
        self.align = case["align"]
        self.aw, self.ah = case["area"]
        self.pieces = []
        self.cw = 0
        self.ch = 0

    def adv(self, text):
        if len(text) > 1 and text in self.text_table:
            return self.text_table[text]
        return sum(self.adv_table[c] for c in text)

    def char_sum(self, text):
        return sum(self.adv_table[c] for c in text)

    def aligned(self, span, width):
        if self.align == 1:
            return int((span - width) / 2)
        if self.align == 2:
            return span - width
        return 0


def entry(entries, i):
    return entries[i] if i < len(entries) else ""


def number_of(text):
    try:
        v = float(text.strip())
    except ValueError:
        return 0.0
    return v if math.isfinite(v) else 0.0


def int_of(text):
    text = text.strip()
    try:
        return int(text)
    except ValueError:
        return 0


def fit_integer(integer, digits):
    n = max(0, digits)
    if len(integer) > n:
        return integer[len(integer) - n:] if n > 0 else ""
    return integer.rjust(n, "0")


def number_parts(magnitude, digits, decimals):
    if magnitude.startswith("."):
        magnitude = "0" + magnitude
    integer, _, fraction = magnitude.partition(".")
    parts = [fit_integer(integer, digits)]
    if decimals > 0:
        parts += [".", (fraction + "0" * decimals)[:decimals]]
    return parts


def g6(v):
    text = "%.6g" % v
    return text


def self_defined(lay, para, limit):
    width = 0
    texts = []
    for i, e in enumerate(para.split(SELF_SEP)):
        parts = e.split(STRING_SEP)
        if len(parts) != 5:
            continue
        width = max(width, lay.adv(parts[4]))
        if i < limit:
            texts.append(parts[4])
    if "" in texts:
        texts.remove("")
    return STRING_SEP.join(texts), width, bool(texts)


def thermo(lay, e):
    lh = lay.lh

    def row(label, colour, sample, correction, clamp, digits, decimals, sign, unit, unit_always):
        v = sample
        if correction != "0":
            v += number_of(correction)
        if clamp and v < 0:
            v = 0
        parts = number_parts(g6(abs(v)), digits, decimals)
        sign_text = ("-" if v < 0 else " ") if sign else ""
        width = lay.adv(label) + lay.adv(sign_text + unit) + sum(lay.char_sum(p) for p in parts)
        pieces = []
        if label:
            pieces.append([label, 0, 0, 0, lay.adv(label), lh, colour])
        if sign:
            left = pieces[-1][2] + pieces[-1][4] - 1 if pieces else 0
            pieces.append([sign_text, 2, left, 0, lay.adv("-"), lh, colour])
        x = pieces[-1][2] + pieces[-1][4] - 1 if pieces else 0
        for c in "".join(parts):
            pieces.append([c, 0 if c == "." else 1, x, 0, lay.adv(c), lh, colour])
            x += lay.adv(c)
        if unit_always or unit:
            pieces.append([unit, 0, x, 0, lay.adv(unit), lh, colour])
        return {"pieces": pieces, "width": width}

    celsius = entry(e, 3) == "0"
    t = row(entry(e, 1), entry(e, 2), 25 if celsius else 77, entry(e, 10), False,
            int_of(entry(e, 4)) + 1, int_of(entry(e, 5)), entry(e, 14) == "1",
            "\u2103" if celsius else "\u2109", True)
    hm = row(entry(e, 6), entry(e, 7), 50, entry(e, 11), True, int_of(entry(e, 12)) + 1,
             int_of(entry(e, 13)), False, entry(e, 8), False)
    shown = entry(e, 0)

    def place(r, W, top):
        dx = lay.aligned(W, r["width"])
        for p in r["pieces"]:
            p[3] = top
            if dx > 0:
                p[2] += dx

    if shown in ("0", "1"):
        r = t if shown == "0" else hm
        (hm if shown == "0" else t)["pieces"] = []
        lay.cw, lay.ch = r["width"], lh
        W, H = max(lay.aw, r["width"]), max(lay.ah, lh)
        place(r, W, int((H - lh) / 2))
    else:
        arrangement = int_of(entry(e, 9))
        if arrangement in (2, 3):
            left, right = (t, hm) if arrangement == 2 else (hm, t)
            gap = lay.adv("0")
            lay.cw = left["width"] + right["width"] + gap
            lay.ch = lh
            W, H = max(lay.aw, lay.cw), max(lay.ah, lay.ch)
            dx = lay.aligned(W, lay.cw)
            for p in left["pieces"]:
                p[3] = int((H - lh) / 2)
                p[2] += dx
            for p in right["pieces"]:
                p[3] = int((H - lh) / 2)
                p[2] += dx + left["width"] + gap
        else:
            upper, lower = (hm, t) if arrangement == 1 else (t, hm)
            lay.cw = max(upper["width"], lower["width"])
            lay.ch = 2 * lh
            W, H = max(lay.aw, lay.cw), max(lay.ah, lay.ch)
            place(upper, W, int((int(H / 2) - lh) / 2))
            place(lower, W, int(H / 2) + int((int(H / 2) - lh) / 2))
    lay.pieces = t["pieces"] + hm["pieces"]
    return W, H


def number_pieces(lay, number, sign_first, colour):
    out = []
    x = 0
    for i, c in enumerate(number):
        if (i == 0 and sign_first) or c in "+-":
            kind = 2
        elif c == ".":
            kind = 0
        else:
            kind = 1
        out.append([" " if c == "+" else c, kind, x, 0, lay.adv(c), lay.lh, colour])
        x += lay.adv(c)
    return out, x


def part_of(pieces):
    width = 0
    out = []
    for p in pieces:
        q = list(p)
        q[2] = width
        out.append(q)
        width += p[4]
    return {"pieces": out, "width": width}


def timer_units(e):
    """The stopwatch's unit texts and captions (shown units only), from the unit list."""
    parts = entry(e, 12).split(",")
    if len(parts) != 4:
        parts = ["0-Day", "0-Hour", "1-Minute", "1-Second"]
    table = [(86400000, 24), (3600000, 24), (60000, 60), (1000, 60)]
    units = []
    for i in range(4):
        units.append({"ms": table[i][0], "range": table[i][1], "caption": parts[i][2:],
                      "digits": 2, "shown": parts[i].startswith("1-")})
    if entry(e, 2) != "0":
        units.append({"ms": 1, "range": 1000, "caption": "", "digits": int_of(entry(e, 2)),
                      "shown": True})
    stop = entry(e, 13) != "0"
    for i in range(len(units)):
        if i > 0 and not units[i - 1]["shown"]:
            units[i]["range"] *= units[i - 1]["range"]
            units[i]["digits"] = len(str(units[i]["range"]))
        if stop and units[i]["shown"]:
            break
    for u in units:
        if u["shown"]:
            u["digits"] = int_of(entry(e, 11)) + 1
            break
    start = 0 if entry(e, 8) == "0" else (60 * int_of(entry(e, 9)) + int_of(entry(e, 10))) * 1000
    out = []
    for u in units:
        if not u["shown"]:
            continue
        count = (start // u["ms"]) % u["range"]
        d = max(0, u["digits"])
        text = str(count).rjust(d, "0")
        text = text[len(text) - d:] if d > 0 else ""
        out.append((text, u["caption"]))
    return out


def simple_kinds(lay, case, kind, e):
    colour = case["colour"]
    lh = lay.lh
    limit = 10000 if case["send"] else 1
    name = part_of([[entry(e, 0), 0, 0, 0, lay.adv(entry(e, 0)), lh, colour]]) if entry(e, 0) else part_of([])
    value = []
    self_part = part_of([])
    if kind == 1:
        lo, hi = sorted([number_of(entry(e, 2)), number_of(entry(e, 3))])
        start = lo if entry(e, 10) == "0" else hi
        mode = 2 if start < 0 else (1 if lo < 0 else 0)
        digits = max(len(str(int(abs(lo)))), len(str(int(abs(hi)))))
        number = fit_integer(str(int(abs(start))), digits)
        number = {0: "", 1: " ", 2: "-"}[mode] + number
        d = int_of(entry(e, 8))
        if d > 0:
            number += "." + "0" * d
        value, _ = number_pieces(lay, number, mode > 0, colour)
        if entry(e, 9):
            value.append([entry(e, 9), 0, 0, 0, lay.adv(entry(e, 9)), lh, colour])
    elif kind == 2:
        for text, caption in timer_units(e):
            for c in text:
                value.append([c, 1, 0, 0, lay.adv(c), lh, colour])
            if caption:
                value.append([caption, 0, 0, 0, lay.char_sum(caption), lh, colour])
        value = part_of(value)
        if case["two_lines"]:
            lay.cw = max(name["width"], value["width"])
            lay.ch = lh + (lh if name["pieces"] else 0)
            W, H = max(lay.aw, lay.cw), max(lay.ah, lay.ch)
            if not name["pieces"]:
                shift(value, lay.aligned(W, value["width"]), int((H - lh) / 2))
            else:
                shift(name, lay.aligned(W, name["width"]), int(H / 2) - lh)
                shift(value, lay.aligned(W, value["width"]), int(H / 2))
            lay.pieces = name["pieces"] + value["pieces"]
            return W, H
        value = value["pieces"]
    elif kind == 3:
        d = max(0, int_of(entry(e, 3)))
        if case["self_type"] != 1:
            text = "%.*f" % (d, number_of(entry(e, 9)) + 25)
            negative = text.startswith("-")
            text = text.lstrip("-")
            number = "".join(number_parts(text, int_of(entry(e, 2)) + 1, d))
            if negative:
                number = "-" + number
            value, _ = number_pieces(lay, number, negative, colour)
        if entry(e, 8):
            value.append([entry(e, 8), 0, 0, 0, lay.adv(entry(e, 8)), lh, colour])
        if case["self_type"] > 0:
            text, width, collected = self_defined(lay, entry(e, 11), limit)
            if collected:
                self_part = part_of([[text, 3, 0, 0, width, lh, colour]])
    elif kind == 5:
        sign = entry(e, 5) == "1"
        if case["self_type"] != 1:
            number = fixed_width(int_of(entry(e, 2)) + 1, max(0, min(15, int_of(entry(e, 3)))),
                                 entry(e, 4), sign, entry(e, 8) == "1")
            value, _ = number_pieces(lay, number, sign, colour)
            if entry(e, 1):
                value.append([entry(e, 1), 0, 0, 0, lay.adv(entry(e, 1)), lh, colour])
        if case["self_type"] > 0:
            text, width, collected = self_defined(lay, entry(e, 10), limit)
            if collected:
                self_part = part_of([[text, 3, 0, 0, width, lh, colour]])
    else:
        lay.cw = lay.adv("25")
        lay.ch = lh
        return max(lay.aw, lay.cw), max(lay.ah, lay.ch)

    value = part_of(value)
    parts = [p for p in (name, value, self_part) if p["pieces"]]
    if case["two_lines"]:
        lay.cw = max([p["width"] for p in parts] + [0])
        lay.ch = lh * len(parts)
        W, H = max(lay.aw, lay.cw), max(lay.ah, lay.ch)
        y = int((H - lay.ch) / 2)
        for p in parts:
            shift(p, lay.aligned(W, p["width"]), y)
            y += lh
    else:
        lay.cw = sum(p["width"] for p in parts)
        lay.ch = lh
        W, H = max(lay.aw, lay.cw), max(lay.ah, lay.ch)
        x = lay.aligned(W, lay.cw)
        for p in parts:
            shift(p, x, int((H - lh) / 2))
            x += p["width"]
    lay.pieces = [q for p in parts for q in p["pieces"]]
    return W, H


def shift(part, dx, dy):
    for p in part["pieces"]:
        p[2] += dx
        p[3] += dy


def eight_in_one(lay, case, e):
    lh = lay.lh
    limit = 10000 if case["send"] else 1
    per_line = max(1, int_of(entry(e, 0)))
    readings = []
    for raw in e[1:]:
        f = raw.split(CLASS_SEP)
        if entry(f, 1) != "1":
            continue
        p = entry(f, 4).split(",")
        r = {"name": entry(f, 2), "colour": entry(f, 3), "unit": entry(p, 8), "self": False}
        number = fixed_width(int_of(entry(p, 0)) + 1, max(0, min(15, int_of(entry(p, 1)))),
                             entry(p, 5), entry(p, 7) == "1", entry(p, 9) == "1")
        point = number.find(".")
        if point > 0 and number[point - 1] == " ":
            number = number[:point - 1] + "0" + number[point:]
        dtype = int_of(entry(f, 5))
        if dtype > 0 and entry(f, 6):
            r["self"] = True
            r["stext"], r["swidth"], r["collected"] = self_defined(lay, entry(f, 6), limit)
            if dtype == 1:
                number = ""
        r["number"] = number
        r["width"] = lay.adv(r["name"]) + lay.char_sum(number) + lay.adv(r["unit"])
        r["height"] = lh if r["width"] > 0 else 0
        if r["self"]:
            if not number:
                r["width"] = lay.adv(r["name"]) + r["swidth"]
                r["height"] = lh if r["width"] > 0 else 0
            else:
                r["height"] += lh
        readings.append(r)
    count = len(readings)
    cols = min(per_line, count)
    lines = (count + cols - 1) // cols if cols else 0
    colw = [0] * cols
    lineh = [0] * lines
    for i, r in enumerate(readings):
        colw[i % cols] = max(colw[i % cols], r["width"], r["swidth"] if r["self"] else 0)
        lineh[i // cols] = max(lineh[i // cols], r["height"])
    lay.cw, lay.ch = sum(colw), sum(lineh)
    W, H = max(lay.aw, lay.cw), max(lay.ah, lay.ch)
    remaining = W
    for c in range(cols - 1):
        colw[c] = max(colw[c], remaining // (cols - c))
        remaining -= colw[c]
    if cols:
        colw[-1] = max(colw[-1], W - sum(colw[:-1]))
    grow = max(0, int((H - lay.ch) / (lines + 1)))
    lineh = [h + grow for h in lineh]
    y = int((H - sum(lineh)) / 2)
    pieces = []
    for line in range(lines):
        x = 0
        for c in range(cols):
            i = line * cols + c
            if i >= count:
                break
            r = readings[i]
            own = []
            if r["name"]:
                own.append([r["name"], 0, 0, 0, lay.adv(r["name"]), lh, r["colour"]])
            if r["number"]:
                own += number_pieces(lay, r["number"], False, r["colour"])[0]
                if r["unit"]:
                    own.append([r["unit"], 0, 0, 0, lay.adv(r["unit"]), lh, r["colour"]])
            part = part_of(own)
            px = x + lay.aligned(colw[c], r["width"])
            py = y + int((lineh[line] - r["height"]) / 2)
            shift(part, px, py)
            if r["self"] and r["collected"]:
                if not r["number"]:
                    part["pieces"].append([r["stext"], 3, px + part["width"], py, r["swidth"], lh,
                                           r["colour"]])
                else:
                    part["pieces"].append([r["stext"], 3, x + lay.aligned(colw[c], r["swidth"]),
                                           py + lh, r["swidth"], lh, r["colour"]])
            pieces += part["pieces"]
            x += colw[c]
        y += lineh[line]
    lay.pieces = pieces
    return W, H


def layout(case):
    lay = Layout(case)
    kind = case["kind"]
    e = case["entries"]
    if kind == 0:
        W, H = thermo(lay, e)
    elif kind == 4:
        W, H = eight_in_one(lay, case, e)
    else:
        W, H = simple_kinds(lay, case, kind, e)
    return lay, W, H


def main():
    cases = json.load(sys.stdin)
    out = []
    for case in cases:
        lay, W, H = layout(case)
        out.append(case["name"])
        for p in lay.pieces:
            out.append("%s|%d|%d,%d,%d,%d|%s" % (p[0], p[1], p[2], p[3], p[4], p[5], p[6]))
        out.append("size %d %d content %d %d" % (W, H, lay.cw, lay.ch))
        out.append("")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
