#!/usr/bin/python3
"""What the workbook import makes of a worksheet, written from the import's description
(standard library only: zipfile and xml.etree see the package as it is stored).

    xlsx_expect.py FILE SHEET WIDTH...   one JSON line per area width; SHEET "-" takes the
                                         only worksheet
    xlsx_expect.py selftest

Each line: {"status": "ok" | "failed" | "empty" | "missing", "names": [...], "rows", "cols",
"widths", "heights", "cells": [[row, col, text, background, alignment], ...] (only the stored
cells with a value or a background; every other cell is a default cell), "merges": [[row, col, rowSpan, colSpan], ...],
"cut": [rows, cols] or null}. Backgrounds are "#AARRGGBB" (upper case) or "" for none.
"""
import datetime
import decimal
import json
import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

MAX_FILE = 64 << 20
MAX_PART = 64 << 20
MAX_STRINGS = 1048576
MAX_CHARS = 32 << 20
MAX_FORMATS = 65536
MAX_ROW = 1048576
MAX_COL = 16384
EXTENT = 65534
MAX_CELLS = 384000
MAX_DOC = 64 << 20
GRID = 1
ROW_H = 14

BUILTIN_DATES = set(range(14, 23)) | set(range(27, 37)) | set(range(45, 48)) | set(range(50, 59))


class Bad(Exception):
    pass


_LOCAL = {}


def local(tag):
    # a sheet of a million cells names the same few tags a million times
    name = _LOCAL.get(tag)
    if name is None:
        name = _LOCAL[tag] = tag.rsplit("}", 1)[-1]
    return name


def attr(el, name):
    for k, v in el.attrib.items():
        if local(k) == name:
            return v
    return None


def read_part(z, name):
    try:
        info = z.getinfo(name)
    except KeyError:
        raise Bad("missing " + name)
    try:
        with z.open(info) as f:
            data = f.read(MAX_PART + 1)
    except Exception as e:
        raise Bad(str(e))
    if len(data) > MAX_PART:
        raise Bad("part too large")
    return data


def parse(data):
    try:
        return ET.fromstring(data)
    except ET.ParseError as e:
        raise Bad(str(e))


def resolve(source, target):
    if not target:
        return None
    if target.startswith("/"):
        parts = target[1:].split("/")
    else:
        folder = source.rsplit("/", 1)[0] if "/" in source else ""
        parts = (folder.split("/") if folder else []) + target.split("/")
    out = []
    for p in parts:
        if p in ("", "."):
            continue
        if p == "..":
            if not out:
                return None
            out.pop()
        else:
            out.append(p)
    return "/".join(out) or None


def relationships(z, part):
    folder, _, name = part.rpartition("/")
    rels_name = (folder + "/" if folder else "") + "_rels/" + name + ".rels"
    root = parse(read_part(z, rels_name))
    out = {}
    for el in root.iter():
        if local(el.tag) != "Relationship" or el.get("TargetMode") == "External":
            continue
        rid, target = el.get("Id"), resolve(part, el.get("Target"))
        if rid and target and rid not in out:
            out[rid] = (el.get("Type") or "", target)
    return out


def string_item(el):
    """<t> texts of an item, phonetic runs left out."""
    out = []

    def walk(e):
        for ch in e:
            n = local(ch.tag)
            if n == "t":
                out.append(ch.text or "")
            elif n in ("rPh", "phoneticPr"):
                continue
            else:
                walk(ch)
    walk(el)
    return "".join(out)


def is_date_code(code):
    i = 0
    while i < len(code):
        ch = code[i]
        if ch == '"':
            j = code.find('"', i + 1)
            if j < 0:
                return False
            i = j
        elif ch in "\\_*":
            i += 1
        elif ch == "[":
            j = code.find("]", i + 1)
            if j < 0:
                return False
            inner = code[i + 1:j].lower()
            if inner and (set(inner) == {"h"} or set(inner) == {"m"} or set(inner) == {"s"}):
                return True
            i = j
        elif ch.lower() in "dmyhs":
            return True
        i += 1
    return False


def argb(el):
    if el is None:
        return ""
    rgb = el.get("rgb")
    if rgb is None or len(rgb) != 8 or not re.fullmatch(r"[0-9A-Fa-f]{8}", rgb):
        return ""
    return "#" + rgb.upper()


class Book:
    def __init__(self, path):
        self.ok = False
        self.sheets = []
        if os.path.getsize(path) > MAX_FILE:
            return
        try:
            self.z = zipfile.ZipFile(path)
            self.load()
            self.ok = True
        except (Bad, zipfile.BadZipFile, OSError, EOFError, ValueError, KeyError,
                NotImplementedError, RuntimeError) as e:
            self.why = str(e)

    def has(self, name):
        try:
            self.z.getinfo(name)
            return True
        except KeyError:
            return False

    def load(self):
        book = None
        if self.has("_rels/.rels"):
            for typ, target in relationships(self.z, "").values():
                if typ.endswith("/officeDocument"):
                    book = target
                    break
        book = book or "xl/workbook.xml"
        rels = relationships(self.z, book)
        root = parse(read_part(self.z, book))
        self.date1904 = False
        listed = []
        for el in root.iter():
            n = local(el.tag)
            if n == "workbookPr":
                self.date1904 = el.get("date1904") in ("1", "true")
            elif n == "sheet":
                listed.append((el.get("name") or "", attr(el, "id") or ""))
        if len(listed) > MAX_FORMATS:
            raise Bad("sheets")
        for name, rid in listed:
            typ, target = rels.get(rid, ("", ""))
            if typ.endswith("/worksheet") and target:
                self.sheets.append((name, target))
        shared = styles = None
        for typ, target in rels.values():
            if typ.endswith("/sharedStrings"):
                shared = target
            elif typ.endswith("/styles"):
                styles = target
        self.shared = []
        if shared and self.has(shared):
            chars = 0
            for el in parse(read_part(self.z, shared)):
                if local(el.tag) != "si":
                    continue
                if len(self.shared) >= MAX_STRINGS:
                    raise Bad("strings")
                s = string_item(el)
                chars += len(s)
                if chars > MAX_CHARS:
                    raise Bad("chars")
                self.shared.append(s)
        self.formats = []
        if styles and self.has(styles):
            self.read_styles(parse(read_part(self.z, styles)))

    def read_styles(self, root):
        codes, fills, xfs = {}, [], []
        for sec in root:
            n = local(sec.tag)
            if n == "numFmts":
                for f in sec:
                    if local(f.tag) == "numFmt":
                        if len(codes) >= MAX_FORMATS:
                            raise Bad("formats")
                        i = nonneg(f.get("numFmtId"))
                        if i >= 0:
                            codes[i] = f.get("formatCode") or ""
            elif n == "fills":
                for f in sec:
                    if local(f.tag) != "fill":
                        continue
                    if len(fills) >= MAX_FORMATS:
                        raise Bad("fills")
                    colour = ""
                    for p in f:
                        if local(p.tag) != "patternFill":
                            continue
                        kind = p.get("patternType", "none")
                        if kind == "none":
                            continue
                        want = "fgColor" if kind == "solid" else "bgColor"
                        for c in p:
                            if local(c.tag) == want:
                                colour = argb(c)
                    fills.append(colour)
            elif n == "cellXfs":
                for x in sec:
                    if local(x.tag) != "xf":
                        continue
                    if len(xfs) >= MAX_FORMATS:
                        raise Bad("xfs")
                    h = v = ""
                    for a in x:
                        if local(a.tag) == "alignment":
                            h, v = a.get("horizontal", ""), a.get("vertical", "")
                    xfs.append((max(0, nonneg(x.get("numFmtId"))), nonneg(x.get("fillId")), h, v))
        for num, fill, h, v in xfs:
            bg = fills[fill] if 0 <= fill < len(fills) else ""
            date = is_date_code(codes[num]) if num in codes else num in BUILTIN_DATES
            self.formats.append((bg, h, v, date))

    def fmt(self, s):
        return self.formats[s] if 0 <= s < len(self.formats) else ("", "", "", False)


def nonneg(s):
    try:
        v = int(s) if s is not None and re.fullmatch(r"[+-]?\d+", s.strip()) else -1
    except ValueError:
        return -1
    return v if 0 <= v < 2 ** 31 else -1


REF = re.compile(r"([A-Z]+)([0-9]+)")


def ref(s):
    m = REF.fullmatch(s or "")
    if not m:
        return None
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
        if col > MAX_COL:
            return None
    row = int(m.group(2))
    if row < 1 or row > MAX_ROW:
        return None
    return row, col


def two_decimals(v):
    d = decimal.Decimal(v)  # the exact binary value
    return str(d.quantize(decimal.Decimal("0.01"), rounding=decimal.ROUND_HALF_UP))


def number(text):
    try:
        v = float(text)
    except (TypeError, ValueError):
        return None
    return v


def serial_text(v, date1904):
    secs = int(decimal.Decimal(v * 86400).quantize(0, rounding=decimal.ROUND_HALF_UP)) if False else None
    secs = round_half_away(v * 86400)
    days, of_day = divmod(secs, 86400)
    t = "%02d:%02d:%02d" % (of_day // 3600, of_day // 60 % 60, of_day % 60)
    if days == 0:
        return t
    if date1904:
        d = datetime.date(1904, 1, 1) + datetime.timedelta(days=days)
    else:
        d = datetime.date(1899, 12, 31) + datetime.timedelta(days=days - 1 if days > 60 else days)
    return d.isoformat() if of_day == 0 else d.isoformat() + " " + t


def round_half_away(x):
    import math
    f = math.floor(x)
    return int(f + 1) if x - f >= 0.5 else int(f)


def text_of(book, typ, value, style):
    v = number(value)
    finite = v is not None and v == v and abs(v) != float("inf")
    if typ == "d" and v is None:
        try:
            dt = datetime.datetime.fromisoformat(value)
        except ValueError:
            return value
        return dt.date().isoformat() if dt.time() == datetime.time(0) else dt.strftime("%Y-%m-%d %H:%M:%S")
    if typ in (None, "n", "d"):
        if finite and 0 <= v < 2958466 and (typ == "d" or book.fmt(style)[3]):
            return serial_text(v, book.date1904)
        if typ == "n":
            return two_decimals(v if finite else 0.0) if value else ""
        if typ is None and finite and re.fullmatch(r"(-?\d+)?(\.\d{3,})", value):
            return two_decimals(v)
        return value
    if typ == "b":
        if not value:
            return ""
        return "false" if value in ("0", "false") else "true"
    return value


def sheet_cells(book, part):
    root = parse(read_part(book.z, part))
    if local(root.tag) != "worksheet":
        raise Bad("the sheet part is no worksheet")
    cells, merges = [], []
    for el in root.iter():
        n = local(el.tag)
        if n == "sheetData":
            row = 0
            for r in el:
                if local(r.tag) != "row":
                    continue
                if "r" in r.attrib:
                    rr = nonneg(r.get("r"))
                    if rr < 1 or rr > MAX_ROW:
                        continue
                    row = rr
                else:
                    if row >= MAX_ROW:
                        continue
                    row += 1
                last = 0
                for c in r:
                    if local(c.tag) != "c":
                        continue
                    if not c.attrib and not len(c):
                        # the common bare <c/>: next column, no type, value or style
                        if last + 1 > MAX_COL:
                            continue
                        last += 1
                        cells.append((row, last, None, "", 0))
                        continue
                    if "r" in c.attrib:
                        pos = ref(c.get("r"))
                        if pos is None:
                            continue
                        rr, cc = pos
                    else:
                        rr, cc = row, last + 1
                        if cc > MAX_COL:
                            continue
                    last = cc
                    typ = c.get("t")
                    if typ == "":
                        typ = None
                    value = ""
                    for ch in c:
                        if local(ch.tag) == "v":
                            value = ch.text or ""
                        elif local(ch.tag) == "is":
                            value = string_item(ch)
                    if typ == "s":
                        i = nonneg(value)
                        value = book.shared[i] if 0 <= i < len(book.shared) else ""
                    elif typ not in (None, "n", "inlineStr", "b", "e", "d"):
                        typ = "str"
                    style = max(0, nonneg(c.get("s")))
                    cells.append((rr, cc, typ, value, style))
        elif n == "mergeCell":
            a, _, b = (el.get("ref") or "").partition(":")
            p, q = ref(a), ref(b)
            if p and q:
                merges.append((p[0], p[1], q[0], q[1]))
    return cells, merges


def expect(path, sheet, widths):
    book = Book(path)
    if not book.ok or not book.sheets:
        return [{"status": "failed"} for _ in widths]
    names = [n for n, _ in book.sheets]
    if sheet == "-":
        sheet = names[0]
    parts = dict(reversed(book.sheets))
    if sheet not in parts:
        return [{"status": "missing", "names": names} for _ in widths]
    try:
        cells, merges = sheet_cells(book, parts[sheet])
    except Bad:
        return [{"status": "failed", "names": names} for _ in widths]
    if not cells:
        return [{"status": "empty", "names": names} for _ in widths]
    max_row = max(c[0] for c in cells)
    max_col = max(c[1] for c in cells)
    out = []
    # A cell's text, background and alignment hang on its type, value and style alone: each
    # different one is worked out once for all widths.
    made, tables = {}, {}
    def extent(width, max_row, max_col):
        # Step 3: the column width (raised to 8; at most what one column can be).
        w = int((width - max_col - 1) / max_col)
        w = min(max(w, 8), EXTENT - 2)
        # Step 7: rows of 14 while 15 x rows + 1 fits.
        rows = max_row if 15 * max_row + 1 <= EXTENT else 4368
        # Step 8: walk the columns.
        running, cols = GRID, 0
        while cols < max_col:
            running += w + GRID
            if running > EXTENT:
                break
            cols += 1
        # The cell budget: rows cut from the bottom.
        if rows * cols > MAX_CELLS:
            rows = MAX_CELLS // cols
        return w, rows, cols

    for width in widths:
        w, rows, cols = extent(width, max_row, max_col)
        if rows < max_row or cols < max_col:
            # Cut: the table reaches as far as the stored cells and merged ranges inside
            # the part kept (at least one cell), its columns as wide as their count gives.
            used_r = max([1] + [r for r, c, *_ in cells if r <= rows and c <= cols])
            used_c = max([1] + [c for r, c, *_ in cells if r <= rows and c <= cols])
            for r0, c0, r1, c1 in merges:
                if min(r0, r1) <= rows and min(c0, c1) <= cols and max(r0, r1) <= max_row \
                        and max(c0, c1) <= max_col:
                    used_r = max(used_r, min(max(r0, r1), rows))
                    used_c = max(used_c, min(max(c0, c1), cols))
            w, rows, cols = extent(width, used_r, used_c)
        # widths that give the same columns give the same table
        if (w, rows, cols) in tables:
            out.append(tables[(w, rows, cols)])
            continue
        table = {}
        for r, c, typ, value, style in cells:
            if r > rows or c > cols:
                continue
            key = (typ, value, style)
            shown = made.get(key)
            if shown is None:
                bg, h, v, _ = book.fmt(style)
                ha = 1 if h == "left" else 2 if h == "right" else 4
                va = 32 if v == "top" else 64 if v in ("", "bottom") else 128
                shown = made[key] = (text_of(book, typ, value, style), bg, ha | va)
            # A cell without a value and without a background shows nothing and stays a
            # default cell; it counts for the extent only.
            if value == "" and shown[1] == "":
                continue
            table[(r - 1, c - 1)] = [r - 1, c - 1, shown[0], shown[1], shown[2]]
        kept = []
        covered = set()
        for r0, c0, r1, c1 in merges:
            r0, r1 = min(r0, r1), max(r0, r1)
            c0, c1 = min(c0, c1), max(c0, c1)
            if r1 > max_row or c1 > max_col:  # step 5
                continue
            if r0 > rows or c0 > cols:
                continue
            r1, c1 = min(r1, rows), min(c1, cols)
            if r0 == r1 and c0 == c1:
                continue
            area = {(r, c) for r in range(r0, r1 + 1) for c in range(c0, c1 + 1)}
            if area & covered:
                continue
            covered |= area
            kept.append([r0 - 1, c0 - 1, r1 - r0 + 1, c1 - c0 + 1])
        # The table's document (indented JSON) must be read back: rows go from the bottom,
        # with what their cells write, while it is larger than a stored table is read.
        over = doc_bytes(rows, cols, w, table, kept) - MAX_DOC
        while over > 0 and rows > 0:
            rows -= 1
            stored = [v for k, v in table.items() if k[0] == rows]
            over -= (cols - len(stored)) * cell_bytes(None) + sum(cell_bytes(v) for v in stored)
            table = {k: v for k, v in table.items() if k[0] < rows}
            kept = [[r, c, min(rs, rows - r), cs] for r, c, rs, cs in kept if r < rows]
            kept = [m for m in kept if m[2] * m[3] >= 2]
        out.append({"status": "ok", "names": names, "rows": rows, "cols": cols,
                    "widths": [w] * cols, "heights": [ROW_H] * rows,
                    "cells": [table[k] for k in sorted(table)], "merges": kept,
                    "cut": [rows, cols] if rows < max_row or cols < max_col else None})
        tables[(w, rows, cols)] = out[-1]
    return out


def cell_bytes(cell):
    """A cell of the indented document, two levels deep, with its comma and line end."""
    text, align = (cell[2], cell[4]) if cell else ("", 132)
    one = json.dumps({"BColor": "#000000", "FColor": "#ff0000", "Font": "tlei,13,0,0,0",
                      "Text": text, "align": align}, indent=4, sort_keys=True, ensure_ascii=False)
    return len(one.encode("utf-8")) + 8 * (one.count("\n") + 1) + 2


def doc_bytes(rows, cols, w, table, merges):
    skeleton = json.dumps({"cells": [], "colWidths": ",".join([str(w)] * cols), "gridColor": "#ff0000",
                           "merges": [], "rowHeights": ",".join([str(ROW_H)] * rows)},
                          indent=4, sort_keys=True)
    # Empty lists are written "[", a line end, the indentation and "]" in the document.
    n = len(skeleton) + 2 * 6
    inside = [v for k, v in table.items() if k[0] < rows and k[1] < cols]
    n += (rows * cols - len(inside)) * cell_bytes(None) + sum(cell_bytes(v) for v in inside)
    n -= 1 if rows * cols else 0
    n += sum(41 + len("%d,%d,%d,%d" % tuple(m)) for m in merges) - (1 if merges else 0)
    return n


def selftest():
    checks = [
        (two_decimals(2.125), "2.13"), (two_decimals(2.675), "2.67"), (two_decimals(7), "7.00"),
        (serial_text(45000, False), "2023-03-15"), (serial_text(0.75, False), "18:00:00"),
        (serial_text(45000.5, False), "2023-03-15 12:00:00"),
        (serial_text(45000.7083333333, False), "2023-03-15 17:00:00"),
        (serial_text(59, False), "1900-02-28"), (serial_text(61, False), "1900-03-01"),
        (serial_text(1, True), "1904-01-02"),
        (is_date_code("yyyy\\-mm\\-dd"), True), (is_date_code("General"), False),
        (is_date_code("[h]:mm"), True), (is_date_code('0.00" days"'), False),
        (is_date_code("[Red]0.00"), False), (is_date_code("\\d0"), False),
        (ref("XFD1048576"), (1048576, 16384)), (ref("XFE1"), None), (ref("A0"), None),
        (ref("ZZZZZZZZ99999999999"), None), (resolve("xl/workbook.xml", "worksheets/s.xml"), "xl/worksheets/s.xml"),
        (resolve("xl/workbook.xml", "/xl/s.xml"), "xl/s.xml"), (resolve("xl/workbook.xml", "../../s.xml"), None),
        (cell_bytes(None), 173),
    ]
    bad = [(i, got, want) for i, (got, want) in enumerate(checks) if got != want]
    for b in bad:
        print("selftest: case %d gave %r, expected %r" % b)
    print("selftest: %d checks, %d failed" % (len(checks), len(bad)))
    return 1 if bad else 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "selftest":
        sys.exit(selftest())
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        sys.exit(2)
    for line in expect(sys.argv[1], sys.argv[2], [int(w) for w in sys.argv[3:]]):
        print(json.dumps(line, ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    main()
