#!/usr/bin/env python3
"""Play-data primitives, standard library only, written from the format's description.

Usage: playdata.py COMMAND, input on stdin, output (JSON) on stdout.

  template  {"cases": [{"kind": "short"|"long", "id": n, "a": n, "b": n, "text": t}]}
            -> [{"valid": bool, "hex": "..."}]. A record template is tokens joined by "_";
            "(n)v" is v in n big-endian bytes, a bare "v" one byte; a part that does not
            read as a decimal integer is 0. Counts 0..4 are accepted, 5 only with the value
            0; a short record (2-byte id, 14-byte body filled from its start) whose tokens
            give more than 14 bytes is refused. A long record is a, b (2 bytes each) and
            the tokens' bytes. A refused template gives no bytes.
  crc       {"cases": [[v, ...]]} -> ["lo_hi" or ""]: Modbus CRC-16 of exactly 6 values.
  rle       {"rows": [hex]} -> {"coded": [hex]}: the run-length coder.
  rlecheck  binary records (u16 length, row, u16 length, coded row), big-endian lengths
            -> {"rows": n, "encodeMismatch": [...], "decodeMismatch": [...]}: compares the
            given coded rows with this coder's and decodes them back.
  planes    {"cases": [...]} -> [[value, ...]]: decodes bit planes to channel values per
            pixel (row by row, pixel by pixel, channel by channel).
  remap     {"cases": [[areaType, effect, mode]]} -> [effect]
  supports  {"cases": [[effect, areaType]]} -> [bool]
  arrange   {"cases": [{"pixels": [[p, ...], ...], "effect": e, "frameHeight": f,
            "mode": m}]} -> [pixels]: frame re-stacking for turned screens.
  timezone  {"cases": [{"index": i, "hours": h, "minutes": m, "local": seconds}]} -> [hex]
"""
import json
import re
import sys

ESC = 0xA5


# --- record templates ----------------------------------------------------------

def to_int(text):
    """A decimal integer as a string-to-int conversion reads it: optional blanks and
    sign around digits, within 32 bits; anything else is 0."""
    t = text.strip()
    if not re.fullmatch(r"[+-]?[0-9]+", t):
        return 0
    v = int(t)
    if v < -2**31 or v > 2**31 - 1:
        return 0
    return v


def parse_token(token):
    if token.startswith("("):
        close = token.find(")")
        if close < 0:
            return 0, 0
        return to_int(token[1:close]), to_int(token[close + 1:])
    return 1, to_int(token)


def tokens_of(text):
    if text == "":
        return []
    out = []
    for part in text.split("_"):
        n, v = parse_token(part)
        if n < 0 or n > 5 or (n == 5 and v != 0):
            return None
        out.append((n, v))
    return out


def be_bytes(value, count):
    value &= 0xFFFFFFFF
    out = []
    for k in range(count):
        shift = 8 * (count - 1 - k)
        out.append((value >> shift) & 0xFF if shift < 32 else 0)
    return bytes(out)


def template_case(case):
    toks = tokens_of(case["text"])
    if toks is None:
        return {"valid": False, "hex": ""}
    body = b"".join(be_bytes(v, n) for n, v in toks)
    if case["kind"] == "short":
        if len(body) > 14:
            return {"valid": False, "hex": ""}
        rec = be_bytes(case["id"], 2) + body + bytes(14 - len(body))
    else:
        rec = be_bytes(case["a"], 2) + be_bytes(case["b"], 2) + body
    return {"valid": True, "hex": rec.hex()}


def modbus_crc(values):
    if len(values) != 6:
        return ""
    crc = 0xFFFF
    for v in values:
        crc ^= v & 0xFF
        for _ in range(8):
            if crc & 1:
                crc = (crc >> 1) ^ 0xA001
            else:
                crc >>= 1
    return "%d_%d" % (crc & 0xFF, crc >> 8)


# --- run-length coding -----------------------------------------------------------

def rle_encode(s):
    """The coder step by step: i starts the current run, j looks ahead."""
    n = len(s)
    out = bytearray()
    i, j = 0, 1
    if n - 3 > 0:
        while j < n and i < n - 3:
            c = s[i]
            if c == ESC:
                out += bytes([ESC, 0])
                i = j
            else:
                d = s[j]
                if d != ESC and j - i != 255 and d == c:
                    pass
                else:
                    m = j - i
                    if m >= 4:
                        out += bytes([c, ESC, m - 1])
                    else:
                        out += s[i:j]
                    i = j
            j += 1
    out += s[i:]
    return bytes(out)


def rle_decode(coded, n):
    """A5 00 is one A5, A5 k is k more copies of the byte before; once n - 3 bytes are
    decoded (or when n <= 3) the rest is literal."""
    out = bytearray()
    p = 0
    while p < len(coded):
        if n <= 3 or len(out) >= n - 3:
            out += coded[p:]
            break
        b = coded[p]
        if b == ESC:
            if p + 1 >= len(coded):
                return None
            k = coded[p + 1]
            p += 2
            if k == 0:
                out.append(ESC)
            else:
                if not out:
                    return None
                out += bytes([out[-1]]) * k
        else:
            out.append(b)
            p += 1
    return bytes(out)


def rle_check(data):
    rows = 0
    enc_bad, dec_bad = [], []
    p = 0
    while p < len(data):
        n = int.from_bytes(data[p:p + 2], "big")
        row = data[p + 2:p + 2 + n]
        p += 2 + n
        m = int.from_bytes(data[p:p + 2], "big")
        coded = data[p + 2:p + 2 + m]
        p += 2 + m
        if rle_encode(row) != coded and len(enc_bad) < 10:
            enc_bad.append(rows)
        if rle_decode(coded, n) != row and len(dec_bad) < 10:
            dec_bad.append(rows)
        rows += 1
    return {"rows": rows, "encodeMismatch": enc_bad, "decodeMismatch": dec_bad}


# --- bit planes ------------------------------------------------------------------

def plane_bit(data, row_bytes, plane_row, x):
    byte = data[plane_row * row_bytes + x // 8]
    return (byte >> (7 - x % 8)) & 1


def decode_planes(case):
    """Channel values of every encoded pixel. "encode": bands of the band height
    (one band of the whole height for effects 17..20 and 25 up) holding channel, bit,
    row planes; "grey": bit, row planes of the whole picture; "split": one array per
    channel (red, green, blue) of bit, row planes, with "leftFill" fill pixels first."""
    kind = case["kind"]
    w, h, g = case["width"], case["height"], case["G"]
    rb = (w + 7) // 8
    out = []
    if kind == "split":
        arrays = [bytes.fromhex(case[k]) for k in ("red", "green", "blue")]
        if any(len(a) != g * h * rb for a in arrays):
            return None
        shift = rb * 8 - w if case["leftFill"] else 0
        for y in range(h):
            for x in range(w):
                for a in arrays:
                    v = 0
                    for b in range(g):
                        v |= plane_bit(a, rb, b * h + y, x + shift) << (7 - b)
                    out.append(v)
        return out
    data = bytes.fromhex(case["hex"])
    if kind == "grey":
        c, bands, bh = 1, 1, h
        if len(data) != g * h * rb:
            return None
    else:
        c, effect, band = case["C"], case["effect"], case["band"]
        if band < 1:
            return [] if len(data) == 0 else None
        if 17 <= effect <= 20 or effect >= 25:
            bands, bh = 1, h
        else:
            bands, bh = h // band, band
        if len(data) != bands * c * g * bh * rb:
            return None
    for band_index in range(bands):
        base_row = band_index * c * g * bh
        for r in range(bh):
            for x in range(w):
                for ch in range(c):
                    v = 0
                    for b in range(g):
                        v |= plane_bit(data, rb, base_row + (ch * g + b) * bh + r, x) << (7 - b)
                    out.append(v)
    # fill pixels of each row must be zero
    for plane_row in range(len(data) // rb if rb else 0):
        for x in range(w, rb * 8):
            if plane_bit(data, rb, plane_row, x):
                return None
    return out


# --- effects and frames ----------------------------------------------------------

REMAP = {
    3: (5, 4, 6), 4: (6, 3, 5), 5: (4, 6, 3), 6: (3, 5, 4),
    7: (9, 7, 9), 8: (10, 8, 10), 9: (7, 9, 7), 10: (8, 10, 8),
    11: (12, 11, 12), 12: (11, 12, 11),
    13: (15, 14, 16), 14: (16, 13, 15), 15: (14, 16, 13), 16: (13, 15, 14),
    17: (19, 18, 20), 18: (20, 17, 19), 19: (18, 20, 17), 20: (17, 19, 18),
    21: (24, 21, 23), 22: (23, 22, 24), 23: (21, 24, 21), 24: (22, 23, 22),
}


def remap(area_type, effect, mode):
    if area_type == 7:
        return 25
    if area_type == 11:
        return effect
    if mode not in (1, 2, 3) or not 3 <= effect <= 24:
        return effect
    return REMAP[effect][mode - 1]


def supports(effect, area_type):
    if area_type in (2, 3, 5, 8, 11):
        return False
    if area_type == 7:
        return True
    return effect not in (5, 6, 9, 10, 15, 16, 19, 20, 23, 24)


BLACK = 0xFF000000


def turn_ccw(img):
    """A quarter turn counter-clockwise: the top row becomes the left column."""
    h = len(img)
    w = len(img[0]) if h else 0
    return [[img[y][w - 1 - ny] for y in range(h)] for ny in range(w)]


def arrange(img, effect, fh, mode):
    if fh < 1 or not img:
        return img
    h = len(img)
    w = len(img[0])
    n = h // fh
    strip = 17 <= effect <= 20
    if ((effect in (14, 16)) and mode < 3) or (mode == 3 and effect not in (14, 16, 17, 18, 19, 20)):
        src = [row[:] for row in img]
        img = [[BLACK] * w for _ in range(h)]
        for i in range(n):
            for r in range(fh):
                img[(n - 1 - i) * fh + r] = src[i * fh + r][:]
    if mode <= 0:
        return img
    t = img
    for _ in range(mode % 4):
        t = turn_ccw(t)
    if strip:
        return t
    if mode % 2 == 1:
        tw = len(t)  # T is H wide and W tall
        out = []
        for k in range(n):
            for y in range(tw):
                out.append(t[y][k * fh:(k + 1) * fh])
        return out
    if mode == 2:
        out = [[BLACK] * w for _ in range(h)]
        for i in range(n):
            for r in range(fh):
                out[h - fh - i * fh + r] = t[i * fh + r][:]
        return out
    return img


# --- time-zone block -------------------------------------------------------------

def timezone_block(index, hours, minutes, local):
    if index == 0:
        return "0000"
    s = -1 if hours < 0 else 1
    z = s * (60 * abs(hours) + minutes) * 60
    d = z - local
    hh = int(d / 3600)          # toward zero
    mm = int((d - 3600 * hh) / 60)
    block = bytes([0, 9, 2, 0, abs(mm), abs(hh), 0, 0, 0, 0, 1 if d < 0 else 0])
    return block.hex()


def main():
    cmd = sys.argv[1]
    if cmd == "rlecheck":
        result = rle_check(sys.stdin.buffer.read())
    else:
        doc = json.loads(sys.stdin.read())
        if cmd == "template":
            result = [template_case(c) for c in doc["cases"]]
        elif cmd == "crc":
            result = [modbus_crc(c) for c in doc["cases"]]
        elif cmd == "rle":
            result = {"coded": [rle_encode(bytes.fromhex(r)).hex() for r in doc["rows"]]}
        elif cmd == "planes":
            result = [decode_planes(c) for c in doc["cases"]]
        elif cmd == "remap":
            result = [remap(*c) for c in doc["cases"]]
        elif cmd == "supports":
            result = [supports(*c) for c in doc["cases"]]
        elif cmd == "arrange":
            result = [arrange(c["pixels"], c["effect"], c["frameHeight"], c["mode"])
                      for c in doc["cases"]]
        elif cmd == "timezone":
            result = [timezone_block(c["index"], c["hours"], c["minutes"], c["local"])
                      for c in doc["cases"]]
        else:
            sys.exit("unknown command " + cmd)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
