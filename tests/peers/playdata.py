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
  read FILE [--sent] [--frames DIR] [--sheet PNG] [--planes]
            the whole play data (or the sent form, without its first 3 bytes): walks every
            record, checks links, tables, rows, totals and sums; prints a JSON summary;
            refuses malformed data with "offset N: ..." on stderr and exit status 2.
  serve     many commands in one run: one {"argv": [command, args...], "input": request}
            per input line; each answer is its length on a line, then {"ok": true,
            "result": ...} or {"ok": false, "error": "..."} (read, and the commands above
            that take and give JSON).
  clock     {"cases": [{"hex": area data, "base": play-data offset of its first byte,
            "C": channels, "G": grey bits, "kind": item type (2 dial, 3 date, 5 timer,
            8 lunar, 11 sensor), "width": w, "height": h (the turned area), "turns": q,
            "values": {...}}], "sheet": optional PNG path} -> [{"summary": ..., "picture":
            rows of "rrggbb" pixels turned back upright}] or [{"error": "..."}]. Checks every
            link, count and bitmap size of the clock-area layout and composes the picture the
            controller shows for the live values ("datetime": "yyyy-MM-dd HH:mm:ss", "lunar":
            [month, day], "vars": {"number": glyph index}, "timer": {"d", "h", "m", "s"},
            "hands": [hour, minute, second] on the 60-step scale).
  empty     {"document": screen document, "phone": t, "time": "yyyy-MM-dd HH:mm:ss",
            "ms": n} -> the whole play data of that screen when no program is selected.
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



# --- the whole image: reader ------------------------------------------------------

SEP = "-K)H(V-"
TAG = b"DuvUvizeDiz-K)HPHMSG(V-"
MSG_SEP = b"-K)HPHMSG(V-"
ZERO_ROW = bytes([0x00, 0xA5, 0xFF, 0xA5, 0xFF, 0xA5, 0xFF, 0xA5, 0xFF, 0xA5, 0xFF])


class Malformed(Exception):
    def __init__(self, offset, what):
        super().__init__("offset %d: %s" % (offset, what))
        self.offset = offset


def be(data, pos, width):
    if pos < 0 or pos + width > len(data):
        raise Malformed(pos, "field of %d bytes runs past the end (%d)" % (width, len(data)))
    return int.from_bytes(data[pos:pos + width], "big")


def rle_stream(data, pos, n):
    """Decodes one row of n bytes starting at pos; returns (row, bytes consumed)."""
    out = bytearray()
    p = pos
    while len(out) < n:
        if p >= len(data):
            raise Malformed(pos, "coded row runs past the end")
        if n <= 3 or len(out) >= n - 3:
            out.append(data[p])
            p += 1
            continue
        b = data[p]
        if b == ESC:
            if p + 1 >= len(data):
                raise Malformed(p, "escape at the end")
            k = data[p + 1]
            p += 2
            if k == 0:
                out.append(ESC)
            else:
                if not out:
                    raise Malformed(p - 2, "repeat with nothing before it")
                out += bytes([out[-1]]) * k
        else:
            out.append(b)
            p += 1
    if len(out) != n:
        raise Malformed(pos, "coded row gives %d bytes, not %d" % (len(out), n))
    return bytes(out), p - pos


def png_bytes(width, height, rows):
    """rows: list of bytes, 3 bytes (RGB) per pixel."""
    import struct
    import zlib

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class Reader:
    def __init__(self, data, sent=False):
        self.sent = sent
        self.d = (b"\x00\x00\x00" + data) if sent else data
        self.blocks = {}       # name -> {link pos, F, W, H}
        self.inline = {}       # name -> {F, W, H, rows}: single-frame items kept inline
        self.summary = {}

    def target(self, link, where, what):
        """Offset a link points at; refuses links outside the image."""
        if link == 0:
            return None
        t = link + 1
        if t >= len(self.d):
            raise Malformed(where, "link %d to %s lies outside the image" % (link, what))
        return t

    def read(self):
        d = self.d
        if len(d) < 42 + 16:
            raise Malformed(0, "image of %d bytes is shorter than header and trailer" % len(d))
        n = len(d) - 16
        if d[n - 1] != 0x04:
            raise Malformed(n - 1, "end marker 04 missing")
        if not self.sent and be(d, 0, 3) != (n + 1) & 0xFFFFFF:
            raise Malformed(0, "length %d, not N + 1 = %d" % (be(d, 0, 3), n + 1))
        if be(d, 18, 4) != n + 1:
            raise Malformed(18, "length %d, not N + 1 = %d" % (be(d, 18, 4), n + 1))
        if d[3] != 0 or d[4] != 0xFF or d[13] != 0:
            raise Malformed(3, "constant header bytes differ")
        if d[22:26] != b"\x03\x03\xfc\xfc" or be(d, 26, 4) != 41 or be(d, 30, 4) != 8:
            raise Malformed(22, "constant header fields differ")
        s1 = sum(d[3:n]) & 0xFFFFFFFF
        if be(d, n, 4) != s1:
            raise Malformed(n, "S1 %d, bytes sum to %d" % (be(d, n, 4), s1))
        s2 = (s1 + sum(d[n:n + 11])) & 0xFFFFFFFF
        if d[n + 11] != s2 & 0xFF:
            raise Malformed(n + 11, "low byte of S2 differs")
        final = be(d, n + 12, 4)
        if final != (s2 + (s2 & 0xFF)) & 0xFFFFFFFF or final != sum(d[3:n + 12]) & 0xFFFFFFFF:
            raise Malformed(n + 12, "final sum differs")
        ts = d[n + 4:n + 11]
        self.summary["time"] = "%02d-%02d %02d:%02d:%02d.%03d" % (ts[0], ts[1], ts[2], ts[3], ts[4],
                                                                 be(ts, 5, 2))
        self.summary["N"] = n
        # Screen parameter block.
        count = d[43] + 2 + d[42] * 256
        para = d[42:42 + count]
        if len(para) != count or count < 40:
            raise Malformed(42, "parameter record of %d entries" % count)
        if d[42 + count] != sum(para[2:]) & 0xFF:
            raise Malformed(42 + count, "parameter record check byte differs")
        self.C = para[32] + 1
        self.G = para[10] + 1
        self.rot = para[29] & 0x0F
        self.smsp = para[27] & 1
        rw, rh = para[5] * 256 + para[6], para[7] * 256 + para[8]
        if (be(d, 9, 2), be(d, 11, 2)) != (rw, rh):
            raise Malformed(9, "screen size differs from the parameter record")
        self.W, self.H = (rh, rw) if self.rot % 2 else (rw, rh)
        if self.C not in (1, 2, 3) or not 1 <= self.G <= 8:
            raise Malformed(42 + 32, "colour type or grey level out of range")
        self.summary.update({"width": rw, "height": rh, "channels": self.C, "greyBits": self.G,
                             "rotation": self.rot, "smsp": self.smsp})
        pc = self.target(be(d, 5, 4), 5, "program count")
        if pc != 42 + count + 1:
            raise Malformed(5, "program count link does not follow the parameter block")
        programs = []
        for i in range(d[pc]):
            t = self.target(be(d, pc + 1 + 4 * i, 4), pc + 1 + 4 * i, "program record")
            programs.append(self.program(t, i))
        self.summary["programs"] = programs
        self.phone()
        self.block_rows()
        self.tree()
        return self.summary

    def program(self, p, index):
        d = self.d
        areas = d[p]
        if areas > 8:
            raise Malformed(p, "program of %d areas" % areas)
        q = p + 2 + 4 * areas
        if d[q + 8] != 0x0A:
            raise Malformed(q + 8, "program record tag 0A missing")
        flags = d[p + 1]
        mode = flags & 3
        sched = {1: 15, 2: 2}.get(mode, 0)
        prog = {"flags": flags, "areas": [], "schedule": d[q + 19:q + 19 + sched].hex()}
        lace = self.target(be(d, q, 4), q, "program lace")
        if lace is not None:
            prog["lace"] = self.lace(lace)
        if (lace is not None) != bool(flags & 4):
            raise Malformed(p + 1, "lace flag and lace link disagree")
        kind = d[q + 9]
        bk = self.target(be(d, q + 10, 4), q + 10, "program background")
        if (bk is not None) != (kind != 0):
            raise Malformed(q + 9, "background kind and link disagree")
        if bk is not None:
            prog["background"] = self.background(bk, "p-%d" % index)
        for a in range(areas):
            t = self.target(be(d, p + 2 + 4 * a, 4), p + 2 + 4 * a, "area record")
            prog["areas"].append(self.area(t, "p-%d-r-%d" % (index, a)))
        return prog

    def lace(self, p):
        d = self.d
        if d[p] != 0 or d[p + 1] != 0 or d[p + 6] != 8:
            raise Malformed(p, "not a lace record")
        w, h = d[p + 2], d[p + 3]
        rb = (w + 7) // 8
        # image, 180, 270 (turned: h wide, w high), 90 (left filled)
        per = self.G * (h * rb * 2 + w * ((h + 7) // 8) * 2)
        return {"width": w, "height": h, "style": d[p + 4], "speed": d[p + 5],
                "planeBytes": 3 * per}

    def background(self, p, name, texture=False):
        d = self.d
        if d[p + 11] != 0x01:
            raise Malformed(p + 11, "background record tag 01 missing")
        rec = {"frames": be(d, p, 2), "width": be(d, p + 2, 2), "height": be(d, p + 4, 2),
               "still": d[p + 6]}
        if texture and any(d[p + 6:p + 11]):
            raise Malformed(p + 6, "texture record without its 5 zero bytes")
        self.register(name, p + 12, rec["frames"], rec["width"], rec["height"])
        rec["block"] = name
        return rec

    def register(self, name, linkpos, frames, w, h):
        if name in self.blocks:
            raise Malformed(linkpos, "block %s twice" % name)
        self.blocks[name] = {"link": be(self.d, linkpos, 4), "linkpos": linkpos, "F": frames,
                             "W": w, "H": h}

    def area(self, p, name):
        d = self.d
        inst = d[p + 9]
        if d[p + 12] != 0x05:
            raise Malformed(p + 12, "area record tag 05 missing")
        if d[p] not in (1, 2, 3, 4, 5, 6, 10):
            raise Malformed(p, "area kind %d" % d[p])
        w, h = be(d, p + 1, 2), be(d, p + 3, 2)
        rec = {"kind": d[p], "width": w, "height": h, "right": be(d, p + 5, 2),
               "top": be(d, p + 7, 2), "lace": d[p + 10], "bkKind": d[p + 11], "items": []}
        q = p + 13 + 4 * inst
        links = [be(d, p + 13 + 4 * k, 4) for k in range(inst)]
        rec["instanceLinks"] = links
        lace = self.target(be(d, q, 4), q, "area lace")
        if (lace is not None) != (rec["lace"] != 0):
            raise Malformed(p + 10, "lace kind and link disagree")
        if lace is not None:
            rec["laceRecord"] = self.lace(lace)
        bk = self.target(be(d, q + 4, 4), q + 4, "area background")
        if (bk is not None) != (rec["bkKind"] != 0):
            raise Malformed(p + 11, "background kind and link disagree")
        if bk is not None:
            rec["background"] = self.background(bk, name + ".1")
        marker = d[q + 8]
        tx = self.target(be(d, q + 9, 4), q + 9, "texture")
        if marker not in (0, 0x0B) or (marker == 0x0B) != (tx is not None):
            raise Malformed(q + 8, "texture marker and link disagree")
        if tx is not None:
            rec["texture"] = self.background(tx, name + ".2", texture=True)
        seen = []
        for link in links:
            if link not in seen:
                seen.append(link)
        for i, link in enumerate(seen):
            t = self.target(link, p + 13, "item record")
            rec["items"].append(self.item(t, "%s-i-%d" % (name, i), d[p]))
        return rec

    def item(self, p, name, kind=0):
        d = self.d
        rec = {"effect": d[p], "speed": d[p + 1], "stop": d[p + 2], "frames": be(d, p + 3, 2),
               "width": be(d, p + 5, 2), "height": be(d, p + 7, 2), "blockFlag": d[p + 9]}
        link = be(d, p + 10, 4)
        if rec["blockFlag"] == 1:
            self.register(name, p + 10, rec["frames"], rec["width"], rec["height"])
            rec["block"] = name
        elif rec["blockFlag"] == 0:
            if link != p + 13:
                raise Malformed(p + 10, "inline data link %d, not %d" % (link, p + 13))
            rec["inline"] = True
            if kind == 1:
                # Caption, picture, rich text and sheet pages: the same channel, bit, row
                # planes as a block, uncompressed, in bands of one frame (one band of the
                # whole strip for effects 17..20).
                n = 1 if 17 <= rec["effect"] <= 20 else rec["frames"]
                rb = (rec["width"] + 7) // 8
                units = n * self.C * self.G * rec["height"]
                if p + 14 + units * rb > len(d):
                    raise Malformed(p + 14, "inline frames run past the image")
                self.inline[name] = {"F": n, "W": rec["width"], "H": rec["height"],
                                     "rows": [d[p + 14 + k * rb:p + 14 + (k + 1) * rb]
                                              for k in range(units)]}
            if kind in (2, 3, 5, 6):
                try:
                    c = clock_parse(d[p + 14:], p + 14, self.C, self.G, exact=False)
                except Malformed as e:
                    raise Malformed(p + 14 + e.offset, "clock data: %s" % e)
                rec["clock"] = {"block": c["block"], "slots": len(c["slots"]),
                                "codes": [s_["code"] for s_ in c["slots"]],
                                "sets": [len(g) for _, g in sorted(c["sets"].items())],
                                "length": c["end"]}
        else:
            raise Malformed(p + 9, "block flag %d" % rec["blockFlag"])
        return rec

    def phone(self):
        d = self.d
        s = self.target(be(d, 34, 4), 34, "phone section")
        if s is None or d[s:s + 2] != b"\x00\x01":
            raise Malformed(s or 34, "phone section does not start with 00 01")
        p = s + 2
        length = be(d, p, 4)
        if d[p + 4:p + 27] != TAG:
            raise Malformed(p + 4, "phone section tag missing")
        letter = chr(d[p + 27])
        if letter not in "SP" or d[p + 28:p + 40] != MSG_SEP:
            raise Malformed(p + 27, "kind letter or separator wrong")
        j = length - 36
        js = d[p + 40:p + 40 + j]
        if j < 0 or len(js) != j:
            raise Malformed(p, "JSON length %d" % j)
        jsum = be(d, p + 40 + j, 4)
        if jsum != sum(js) & 0xFFFFFFFF:
            raise Malformed(p + 40 + j, "JSON sum differs")
        tpos = p + 44 + j
        if self.target(be(d, 14, 4), 14, "message length") != tpos:
            raise Malformed(14, "message length link does not land after the JSON sum")
        t = be(d, tpos, 4) - 4
        msg = d[tpos + 4:tpos + 4 + t]
        if t < 0 or len(msg) != t:
            raise Malformed(tpos, "message of %d bytes" % t)
        import os
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import screenjson
        doc = json.loads(js.decode("utf-8"))
        stored = doc.pop("Checksums", None)
        plain = screenjson.indented(doc)
        expect = screenjson.checksum(plain)[1]
        if stored != expect:
            raise Malformed(p + 40, "Checksums %r, document sums to %d" % (stored, expect))
        doc["Checksums"] = stored
        if screenjson.indented(doc) != js:
            raise Malformed(p + 40, "JSON is not in the indented form")
        self.zero = tpos + 4 + t
        if d[self.zero:self.zero + 11] != ZERO_ROW:
            raise Malformed(self.zero, "shared zero row missing")
        self.summary["phone"] = {"kind": letter, "jsonLength": j, "jsonSum": jsum,
                                 "checksums": stored, "jsonSumDiffers": stored != jsum,
                                 "json": js.decode("utf-8"),
                                 "message": msg.decode("utf-8", "replace"),
                                 "messageBytes": msg.hex()}

    def block_rows(self):
        d = self.d
        zero_link = self.zero - 1
        pos = self.zero + 11
        names = sorted(self.blocks)
        plain = 0
        units_at = {}
        for name in names:
            b = self.blocks[name]
            if b["link"] != pos - 1:
                raise Malformed(b["linkpos"], "block %s links %d, its table in name order is at %d"
                                % (name, b["link"], pos - 1))
            b["table"] = pos
            b["units"] = b["F"] * self.C * self.G * b["H"]
            b["rowBytes"] = (b["W"] + 7) // 8
            b["dataLength"] = b["units"] * b["rowBytes"]
            plain += b["dataLength"]
            pos += 4 * b["units"]
        rows_start = pos
        coded_total = 0
        end = rows_start
        for name in names:
            b = self.blocks[name]
            rows = []
            for k in range(b["units"]):
                link = be(d, b["table"] + 4 * k, 4)
                if link == zero_link:
                    rows.append(bytes(b["rowBytes"]))
                    continue
                t = link + 1
                if t < rows_start or t >= len(d):
                    raise Malformed(b["table"] + 4 * k, "row link %d outside the compressed rows"
                                    % link)
                row, used = rle_stream(d, t, b["rowBytes"])
                if not any(row):
                    raise Malformed(t, "an all-zero row was stored")
                if t not in units_at:
                    units_at[t] = used
                    coded_total += used
                end = max(end, t + used)
                rows.append(row)
            b["rows"] = rows
        if sum(units_at.values()) != end - rows_start:
            raise Malformed(rows_start, "compressed rows leave gaps or overlap")
        if be(d, end, 4) != plain:
            raise Malformed(end, "plane total %d, blocks hold %d" % (be(d, end, 4), plain))
        if be(d, end + 4, 4) != coded_total:
            raise Malformed(end + 4, "compressed total %d, rows hold %d" % (be(d, end + 4, 4),
                                                                          coded_total))
        self.after_totals = end + 8
        self.summary["totals"] = [plain, coded_total]
        self.summary["blocks"] = [{"name": n, "frames": self.blocks[n]["F"],
                                   "width": self.blocks[n]["W"], "height": self.blocks[n]["H"],
                                   "dataLength": self.blocks[n]["dataLength"]} for n in names]

    def frames(self, name):
        """Frames of a block, or of an item's inline pages, as rows of (r, g, b) channel
        values."""
        b = self.blocks[name] if name in self.blocks else self.inline[name]
        C, G, H, W = self.C, self.G, b["H"], b["W"]
        out = []
        for f in range(b["F"]):
            px = [[[0, 0, 0] for _ in range(W)] for _ in range(H)]
            for c in range(C):
                for bit in range(G):
                    for y in range(H):
                        row = b["rows"][((f * C + c) * G + bit) * H + y]
                        for x in range(W):
                            if (row[x // 8] >> (7 - x % 8)) & 1:
                                px[y][x][c] |= 1 << (7 - bit)
            out.append(px)
        return out

    def tree(self):
        d = self.d
        link = be(d, 38, 4)
        if link == 0:
            if self.after_totals != self.summary["N"] - 1:
                raise Malformed(self.after_totals, "bytes between the totals and the trailer")
            self.summary["tree"] = ""
            return
        p = self.target(link, 38, "record tree")
        if p != self.after_totals or be(d, p, 4) != 1:
            raise Malformed(p, "record tree does not follow the totals")
        count = be(d, p + 4, 2)
        ids = [be(d, p + 8 + 2 * i, 2) for i in range(count)]
        # First pass: where every record, field and long record starts; a long record
        # ends where the next object of the depth-first layout begins.
        records = []
        starts = []
        for i in range(count):
            r = self.target(be(d, p + 8 + 2 * count + 4 * i, 4), p, "record")
            if be(d, r, 2) != ids[i]:
                raise Malformed(r, "record id differs from the head")
            nf = be(d, r + 2, 2)
            if d[r + 4:r + 12] != bytes(8):
                raise Malformed(r + 4, "record's eight zero bytes differ")
            fields = []
            starts.append(r)
            for f in range(nf):
                num = be(d, r + 12 + 2 * f, 2)
                q = self.target(be(d, r + 12 + 2 * nf + 4 * f, 4), r, "field")
                starts.append(q)
                ns = be(d, q, 2)
                shorts = [(be(d, q + 2 + 16 * k, 2), d[q + 4 + 16 * k:q + 18 + 16 * k])
                          for k in range(ns)]
                lq = q + 2 + 16 * ns
                longs = [self.target(be(d, lq + 2 + 4 * k, 4), lq, "long record")
                         for k in range(be(d, lq, 2))]
                starts.extend(longs)
                fields.append((num, shorts, longs))
            records.append((ids[i], fields))
        tree_end = self.summary["N"] - 1
        starts = sorted(set(starts))
        lines = []
        for rid, fields in records:
            lines.append("record %d fields %d" % (rid, len(fields)))
            for num, shorts, longs in fields:
                lines.append("  field %d shorts %d longs %d" % (num, len(shorts), len(longs)))
                bodies = []
                for t in longs:
                    later = [x for x in starts if x > t]
                    e = later[0] if later else tree_end
                    if e < t + 4 or e > tree_end:
                        raise Malformed(t, "long record runs past the tree")
                    bodies.append((be(d, t, 2), be(d, t + 2, 2), d[t + 4:e]))
                alarm = bool(bodies) and bodies[0][0] == 129
                for sid, body in shorts:
                    lines.append("    short %d %s" % (sid, short_text(sid, body, alarm)))
                for a, b, body in bodies:
                    lines.extend(long_text(a, b, body))
        self.summary["tree"] = "\n".join(lines)


# --- parameter record tree: typed reading of short and long records -----------------

MAX32 = 2147483647


def signed(data, pos, width):
    v = be(data, pos, width)
    return v - (1 << (8 * width)) if v >= 1 << (8 * width - 1) else v


def short_text(sid, body, alarm):
    """A short record's 14 bytes as the fields its id gives them."""
    if body == bytes(14):
        return "none"
    if sid == 2:
        text, used = "(4)%d_(4)%d" % (signed(body, 0, 4), signed(body, 4, 4)), 8
    elif 3 <= sid <= 8 and alarm:
        text, used = "(2)%d_(2)%d_(2)%d" % (be(body, 0, 2), be(body, 2, 2), be(body, 4, 2)), 6
    elif 6 <= sid <= 8:
        text, used = "(2)%d_(2)%d_(4)%d" % (be(body, 0, 2), be(body, 2, 2), signed(body, 4, 4)), 8
    else:
        return "x:" + body.rstrip(b"\0").hex()
    rest = body[used:]
    return text if rest == bytes(len(rest)) else text + " rest x:" + rest.hex()


def position_text(rec):
    kind, a, b, g = rec[0], signed(rec, 4, 4), signed(rec, 8, 4), be(rec, 14, 2)
    if rec[1:4] != bytes(3) or rec[12:14] != bytes(2):
        return "position x:" + rec.hex()
    if kind == 1 and a == 1 and b == 10:
        return "sign g=%d" % g
    if kind == 0 and a == 1 and b == MAX32:
        return "level g=%d" % g
    if kind == 0 and b == 10:
        return "digit %d g=%d" % (a, g)
    if kind == 0:
        return "unit ms=%d range=%d g=%d" % (a, b, g)
    if kind == 2 and b == 10:
        return "power %d g=%d" % (a, g)
    return "position %d %d %d g=%d" % (kind, a, b, g)


def long_text(a, b, body):
    """A long record: its two integers and its body as typed fields (display heads with
    their positions, leading-zero lists, Modbus read requests with a checked CRC)."""
    head = "    long %d %d " % (a, b)
    n = len(body)
    if a == 130 and b == 1 and n >= 35:
        s, f, c = be(body, 0, 2), be(body, 2, 2), body[4]
        m, dv, o, p = signed(body, 14, 4), signed(body, 18, 4), signed(body, 26, 4), body[34]
        fixed = (be(body, 5, 4), body[9], be(body, 10, 4), be(body, 22, 4), be(body, 30, 4))
        line = head + "display s=%d f=%d c=%d m=%d d=%d o=%d p=%d" % (s, f, c, m, dv, o, p)
        if fixed != (0, 1, 0, MAX32, 0):
            line += " fixed x:" + body[:35].hex()
        out = [line]
        rest = body[35:]
        while len(rest) >= 16:
            out.append("      " + position_text(rest[:16]))
            rest = rest[16:]
        if rest:
            out.append("      rest x:" + rest.hex())
        return out
    if a == 130 and b == 2 and n >= 6 and (n - 6) % 6 == 0 and body[1:6] == bytes(5):
        gs = []
        for k in range(6, n, 6):
            if be(body, k + 2, 2) != 0 or be(body, k + 4, 2) != 10:
                return [head + "x:" + body.hex()]
            gs.append("g=%d" % be(body, k, 2))
        return [head + "dark %d %s" % (body[0], " ".join(gs))]
    if n == 10 and be(body, 0, 2) == 8:
        req = list(body[2:8])
        crc = "%d_%d" % (body[8], body[9])
        ok = "ok" if modbus_crc(req) == crc else "bad"
        return [head + "request slave=%d fn=%d start=%d count=%d crc=%s %s"
                % (req[0], req[1], be(body, 4, 2), be(body, 6, 2), crc, ok)]
    if n == 0:
        return [head + "empty"]
    if n == 1:
        return [head + "%d" % body[0]]
    if n == 2:
        return [head + "(2)%d" % be(body, 0, 2)]
    if n == 4:
        return [head + "(4)%d" % signed(body, 0, 4)]
    if n == 6:
        return [head + "(4)%d_(2)%d" % (signed(body, 0, 4), be(body, 4, 2))]
    if n == 7:
        return [head + "%d_%d_%d_(4)%d" % (body[0], body[1], body[2], signed(body, 3, 4))]
    return [head + "x:" + body.hex()]


# --- clock areas (date, dial, timer, lunar calendar, sensor) ------------------------

def clock_parse(d, base, C, G, exact=True):
    """Walks clock-area data: the opening block, slot records, glyph entries, sets and
    records. Every link must point exactly where the layout puts its target."""
    def pos_of(link, where):
        p = link - base + 1
        if p < 0 or p >= len(d):
            raise Malformed(where, "link %d outside the area data" % link)
        return p
    block = be(d, 0, 2)
    if block not in (0, 9, 10):
        raise Malformed(0, "opening block of length %d" % block)
    p = 2 + block
    n = be(d, p, 2)
    p += 2
    slots = []
    for i in range(n):
        r = p + 12 * i
        slots.append({"x": be(d, r, 2), "y": be(d, r + 2, 2), "w": be(d, r + 4, 2),
                      "h": be(d, r + 6, 2), "entry": pos_of(be(d, r + 8, 4), r + 8)})
    p += 12 * n
    sets = {}
    for i, slot in enumerate(slots):
        if slot["entry"] != p:
            raise Malformed(p, "entry of slot %d at %d, the layout puts it at %d"
                            % (i, slot["entry"], p))
        flag, code = be(d, p, 2), be(d, p + 2, 2)
        if flag not in (0, 2):
            raise Malformed(p, "entry flag %d" % flag)
        link = be(d, p + 4, 4)
        slot["flag"], slot["code"] = flag, code
        p += 8
        target = pos_of(link, p - 4)
        if target == p:
            count = be(d, p, 2)
            links = [pos_of(be(d, p + 2 + 4 * k, 4), p + 2 + 4 * k) for k in range(count)]
            p += 2 + 4 * count
            glyphs = []
            for k in range(count):
                if links[k] != p:
                    raise Malformed(p, "glyph %d links %d, its record is at %d" % (k, links[k], p))
                w, h, a, b = be(d, p, 2), be(d, p + 2, 2), be(d, p + 4, 2), be(d, p + 6, 2)
                size = C * G * h * ((w + 7) // 8)
                bits = d[p + 8:p + 8 + size]
                if len(bits) != size:
                    raise Malformed(p, "glyph bitmap runs past the end")
                glyphs.append({"w": w, "h": h, "a": a, "b": b, "bits": bits})
                p += 8 + size
            sets[target] = glyphs
        elif target not in sets:
            raise Malformed(p - 4, "slot %d links to %d, no set starts there" % (i, target))
        slot["set"] = target
    if exact and p != len(d):
        raise Malformed(p, "%d bytes after the last glyph set" % (len(d) - p))
    return {"end": p, "block": d[2:2 + block].hex(), "slots": slots, "sets": sets}


def glyph_pixels(g, C, G):
    w, h, rb = g["w"], g["h"], (g["w"] + 7) // 8
    px = [[[0, 0, 0] for _ in range(w)] for _ in range(h)]
    for r in range(h):
        for x in range(w):
            for ch in range(C):
                v = 0
                for bit in range(G):
                    v |= plane_bit(g["bits"], rb, (ch * G + bit) * h + r, x) << (7 - bit)
                px[r][x][ch] = v
    return px


def clock_index(kind, slot, values):
    code = slot["code"]
    if slot["flag"] == 2:
        return values.get("hands", [0, 0, 0])[code - 19]
    if code == 0:
        return 0
    if kind in (2, 3) and code <= 18:
        import datetime
        t = datetime.datetime.strptime(values.get("datetime", "2000-01-01 00:00:00"),
                                       "%Y-%m-%d %H:%M:%S")
        table = {1: t.year // 1000, 2: t.year // 100 % 10, 3: t.year // 10 % 10, 4: t.year % 10,
                 5: t.month // 10, 6: t.month % 10, 7: t.day // 10, 8: t.day % 10,
                 9: t.weekday(), 10: t.hour // 10, 11: t.hour % 10, 15: t.minute // 10,
                 16: t.minute % 10, 17: t.second // 10, 18: t.second % 10}
        return table.get(code, 0)
    if kind == 8:
        month, day = values.get("lunar", [1, 1])
        return month - 1 if code == 68 else day - 1
    if kind == 5:
        t = values.get("timer", {"d": 0, "h": 0, "m": 0, "s": 0})
        for lo, hi, key in ((26, 27, "s"), (28, 29, "m"), (30, 31, "h"), (32, 40, "d"),
                            (41, 49, "h"), (50, 58, "m"), (59, 67, "s")):
            if lo <= code <= hi:
                return t[key] // 10 ** (code - lo) % 10
        return 0
    return int(values.get("vars", {}).get(str(code), 0))


def clock_compose(parsed, C, G, kind, width, height, values):
    """The controller's picture: each slot's chosen glyph at its place (a hand glyph at its
    stored left and top); black glyph pixels leave what lies below."""
    canvas = [[[0, 0, 0] for _ in range(width)] for _ in range(height)]
    for slot in parsed["slots"]:
        glyphs = parsed["sets"][slot["set"]]
        index = clock_index(kind, slot, values)
        if not 0 <= index < len(glyphs):
            raise Malformed(slot["entry"], "glyph %d of a set of %d" % (index, len(glyphs)))
        g = glyphs[index]
        x0, y0 = (g["a"], g["b"]) if slot["flag"] == 2 else (slot["x"], slot["y"])
        for y, row in enumerate(glyph_pixels(g, C, G)):
            for x, p in enumerate(row):
                if any(p) and 0 <= y0 + y < height and 0 <= x0 + x < width:
                    canvas[y0 + y][x0 + x] = p
    return canvas


def clock_case(c):
    d = bytes.fromhex(c["hex"])
    try:
        parsed = clock_parse(d, c["base"], c["C"], c["G"])
        pic = clock_compose(parsed, c["C"], c["G"], c["kind"], c["width"], c["height"],
                            c.get("values", {}))
    except Malformed as e:
        return {"error": str(e)}
    for _ in range(c.get("turns", 0) % 4):
        pic = turn_ccw(turn_ccw(turn_ccw(pic)))     # a quarter clockwise
    slots = [{k: s[k] for k in ("x", "y", "w", "h", "flag", "code")} for s in parsed["slots"]]
    order = sorted(parsed["sets"])
    for s, ps in zip(slots, parsed["slots"]):
        s["set"] = order.index(ps["set"])
    summary = {"block": parsed["block"], "slots": slots,
               "sets": [[[g["w"], g["h"], g["a"], g["b"]] for g in parsed["sets"][k]] for k in order]}
    return {"summary": summary, "picture": ["".join("%02x%02x%02x" % tuple(p) for p in row)
                                            for row in pic]}


def clock_sheet(results, path, columns=4):
    tiles = [[bytes.fromhex(row) for row in r["picture"]] for r in results if "picture" in r]
    if not tiles:
        return
    gap = 6
    cw = max(len(t[0]) // 3 if t else 0 for t in tiles) + gap
    chh = max(len(t) for t in tiles) + gap
    rows_n = (len(tiles) + columns - 1) // columns
    width, height = cw * columns + gap, chh * rows_n + gap
    canvas = [bytearray([40, 40, 40] * width) for _ in range(height)]
    for i, t in enumerate(tiles):
        x0, y0 = gap + (i % columns) * cw, gap + (i // columns) * chh
        for y, row in enumerate(t):
            canvas[y0 + y][3 * x0:3 * x0 + len(row)] = row
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, [bytes(r) for r in canvas]))


def write_frames(reader, folder, sheet):
    import os
    os.makedirs(folder, exist_ok=True) if folder else None
    tiles = []
    strips = []  # (first tile, tile count) of each block with more than one frame
    for name in sorted(reader.blocks):
        first = len(tiles)
        for i, px in enumerate(reader.frames(name)):
            if not px or not px[0]:
                continue
            rows = [bytes(v for p in row for v in p) for row in px]
            if folder:
                with open(os.path.join(folder, "%s_%d.png" % (name, i)), "wb") as f:
                    f.write(png_bytes(len(px[0]), len(px), rows))
            tiles.append(px)
        if len(tiles) - first > 1:
            strips.append((first, len(tiles) - first))
    if sheet and tiles:
        gap = 4
        width = min(1600, max(len(t[0]) for t in tiles) * 4 + gap * 5)
        # every multi-frame block is a strip of its own, all its frames in order
        starts = {a for a, _ in strips}
        ends = {a + n for a, n in strips}
        lines, line, x, hgt = [], [], 0, 0
        for k, t in enumerate(tiles):
            if line and (x + len(t[0]) + gap > width or k in starts or k in ends):
                lines.append((line, hgt))
                line, x, hgt = [], 0, 0
            line.append(t)
            x += len(t[0]) + gap
            hgt = max(hgt, len(t))
        if line:
            lines.append((line, hgt))
        width = max(sum(len(t[0]) + gap for t in ln) for ln, _ in lines) + gap
        canvas = []
        for ln, hgt in lines:
            for y in range(hgt + gap):
                row = bytearray([40, 40, 40] * width)
                x = gap
                for t in ln:
                    if gap <= y < gap + len(t):
                        for xx, p in enumerate(t[y - gap]):
                            row[3 * (x + xx):3 * (x + xx) + 3] = bytes(p)
                    x += len(t[0]) + gap
                canvas.append(bytes(row))
        canvas.append(bytes([40, 40, 40] * width) * 1)
        with open(sheet, "wb") as f:
            f.write(png_bytes(width, len(canvas), canvas))


def read_summary(args):
    """The summary of one read; raises Malformed for refused data."""
    path = args[0]
    sent = "--sent" in args
    folder = args[args.index("--frames") + 1] if "--frames" in args else None
    sheet = args[args.index("--sheet") + 1] if "--sheet" in args else None
    with open(path, "rb") as f:
        data = f.read()
    r = Reader(data, sent)
    summary = r.read()
    if "--planes" in args:
        summary["frames"] = {n: r.frames(n) for n in sorted(r.blocks)}
        summary["inlineFrames"] = {n: r.frames(n) for n in sorted(r.inline)}
    if folder or sheet:
        write_frames(r, folder, sheet)
    return summary


def read_command(args):
    try:
        return read_summary(args)
    except Malformed as e:
        sys.stderr.write("malformed play data: %s\n" % e)
        sys.exit(2)


def serve():
    """Many commands in one process: each input line is {"argv": [command, arguments...],
    "input": the JSON request a command reads from stdin}; each answer is its length in
    bytes on a line, then {"ok": true, "result": ...} or {"ok": false, "error": "..."}."""
    import traceback
    out = sys.stdout.buffer
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            order = json.loads(line)
            argv = order["argv"]
            answer = {"ok": True, "result": command_result(argv[0], argv[1:], order.get("input"))}
        except Malformed as e:
            answer = {"ok": False, "error": "malformed play data: %s" % e}
        except Exception:
            answer = {"ok": False, "error": traceback.format_exc()}
        data = json.dumps(answer).encode()
        out.write(b"%d\n" % len(data) + data)
        out.flush()


def empty_image(doc, phone, when, ms, additional=b""):
    """The whole play data of a screen without selected programs, from its document."""
    import os
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import screenjson
    screen = doc["Screen"]
    para = [int(v) if v.strip().lstrip("-").isdigit() else 0 for v in screen["para"].split(",")]
    full = para[32] == 2
    rec = bytearray()
    for i, v in enumerate(para):
        rec.append(3 if (i == 14 and screen["isBothBKXCZ"] and full) else v & 0xFF)
    rec.append(sum(rec[2:]) & 0xFF)
    out = bytearray(42)
    out[4] = 0xFF
    out[9:13] = bytes([para[5], para[6], para[7], para[8]])
    out[22:26] = b"\x03\x03\xfc\xfc"
    out[26:30] = (41).to_bytes(4, "big")
    out[30:34] = (8).to_bytes(4, "big")
    out += rec
    out[5:9] = (len(out) - 1).to_bytes(4, "big")
    out.append(0)                                    # no selected program
    out[34:38] = (len(out) - 1).to_bytes(4, "big")
    out += b"\x00\x01"
    d = dict(doc)
    d.pop("Checksums", None)
    d["Checksums"] = screenjson.checksum(screenjson.indented(d))[1]
    js = screenjson.indented(d)
    msg = additional + ("DuvUvizeDiz:PC" + SEP + "用户信息:" + phone + SEP + "发送时间:" + when
                        + SEP + "发送内容:").encode("utf-8")
    out += (36 + len(js)).to_bytes(4, "big") + TAG
    out += b"S" if screen["mainViewEdition"] == 1 else b"P"
    out += MSG_SEP + js + (sum(js) & 0xFFFFFFFF).to_bytes(4, "big")
    out[14:18] = (len(out) - 1).to_bytes(4, "big")
    out += (len(msg) + 4).to_bytes(4, "big") + msg
    out += ZERO_ROW
    out += bytes(8)                                  # both totals 0
    out.append(4)
    n = len(out)
    out[0:3] = (n + 1).to_bytes(3, "big")
    out[18:22] = (n + 1).to_bytes(4, "big")
    s1 = sum(out[3:n]) & 0xFFFFFFFF
    out += s1.to_bytes(4, "big")
    date, clock = when.split(" ")
    y, mo, dd = (int(v) for v in date.split("-"))
    hh, mi, ss = (int(v) for v in clock.split(":"))
    stamp = bytes([mo, dd, hh, mi, ss]) + ms.to_bytes(2, "big")
    out += stamp
    s2 = (s1 + sum(out[n:n + 11])) & 0xFFFFFFFF
    out.append(s2 & 0xFF)
    out += ((s2 + (s2 & 0xFF)) & 0xFFFFFFFF).to_bytes(4, "big")
    return bytes(out)


class UnknownCommand(Exception):
    pass


def command_result(cmd, args, doc):
    """The JSON answer of a command: read takes its arguments, the others their request."""
    if cmd == "read":
        return read_summary(args)
    if cmd == "template":
        return [template_case(c) for c in doc["cases"]]
    if cmd == "crc":
        return [modbus_crc(c) for c in doc["cases"]]
    if cmd == "rle":
        return {"coded": [rle_encode(bytes.fromhex(r)).hex() for r in doc["rows"]]}
    if cmd == "planes":
        return [decode_planes(c) for c in doc["cases"]]
    if cmd == "remap":
        return [remap(*c) for c in doc["cases"]]
    if cmd == "supports":
        return [supports(*c) for c in doc["cases"]]
    if cmd == "arrange":
        return [arrange(c["pixels"], c["effect"], c["frameHeight"], c["mode"]) for c in doc["cases"]]
    if cmd == "clock":
        result = [clock_case(c) for c in doc["cases"]]
        if doc.get("sheet"):
            clock_sheet(result, doc["sheet"], doc.get("columns", 4))
        return result
    if cmd == "timezone":
        return [timezone_block(c["index"], c["hours"], c["minutes"], c["local"]) for c in doc["cases"]]
    raise UnknownCommand(cmd)


def main():
    cmd = sys.argv[1]
    if cmd == "read":
        result = read_command(sys.argv[2:])
    elif cmd == "serve":
        serve()
        return
    elif cmd == "empty":
        doc = json.loads(sys.stdin.read())
        sys.stdout.buffer.write(empty_image(doc["document"], doc["phone"], doc["time"], doc["ms"],
                                            bytes.fromhex(doc.get("additional", ""))))
        return
    elif cmd == "rlecheck":
        result = rle_check(sys.stdin.buffer.read())
    else:
        doc = json.loads(sys.stdin.read())
        try:
            result = command_result(cmd, [], doc)
        except UnknownCommand:
            sys.exit("unknown command " + cmd)
    sys.stdout.write(json.dumps(result))


if __name__ == "__main__":
    main()
