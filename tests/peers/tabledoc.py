#!/usr/bin/env python3
"""An independent peer for table documents and table pictures (standard library plus PIL).

    tabledoc.py state            document on stdin; prints the table it holds as JSON
    tabledoc.py states           documents on stdin, each as its byte count, a newline and its
                                 bytes; prints the list of the tables they hold as JSON
    tabledoc.py write            table JSON (the form `state` prints) on stdin; prints the document
    tabledoc.py random SEED N DIR
                                 writes N random tables with merges (empty texts, opaque
                                 colours, below 32767 pixels) as DIR/table<i>.json documents
    tabledoc.py draw JOBS        JOBS: a JSON file with a list of jobs
                                 {"doc": path, "showWay": n, "rectWidth": w, "rectHeight": h,
                                  "index": i, "out": path}; draws each table without its texts
                                 into "out" (".png", or ".rgba": "W H\\n" then RGBA bytes) and
                                 prints per job {"rcHeight", "band": [page, start, end, offset]}
    tabledoc.py selftest         checks the worked examples of the table text

Table JSON: {"colWidths": [..], "rowHeights": [..], "gridColor": "#rrggbb",
"cells": [[{"Font", "Text", "FColor", "align", "BColor"}, ..], ..], "merges": [[r, c, rs, cs], ..],
"tableSize": [w, h]}.
"""
import json
import os
import random
import sys

MAX_EXTENT = 65534
MAX_CELLS = 1048576
GW = 1


# ---- the document's text: Qt's indented layout ---------------------------------------

def _string(s):
    out = ['"']
    for ch in s:
        o = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == '\\':
            out.append('\\\\')
        elif ch == '\b':
            out.append('\\b')
        elif ch == '\f':
            out.append('\\f')
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\r':
            out.append('\\r')
        elif ch == '\t':
            out.append('\\t')
        elif o < 0x20:
            out.append('\\u%04x' % o)
        else:
            out.append(ch)
    out.append('"')
    return ''.join(out)


def _value(v, depth, out):
    pad = '    ' * depth
    if isinstance(v, dict):
        if not v:
            out.append('{\n' + pad + '}')
            return
        out.append('{\n')
        keys = sorted(v)
        for i, k in enumerate(keys):
            out.append(pad + '    ' + _string(k) + ': ')
            _value(v[k], depth + 1, out)
            out.append(',\n' if i + 1 < len(keys) else '\n')
        out.append(pad + '}')
    elif isinstance(v, list):
        out.append('[\n')
        for i, item in enumerate(v):
            out.append(pad + '    ')
            _value(item, depth + 1, out)
            out.append(',\n' if i + 1 < len(v) else '\n')
        out.append(pad + ']')
    elif isinstance(v, bool):
        out.append('true' if v else 'false')
    elif isinstance(v, int):
        out.append(str(v))
    elif isinstance(v, str):
        out.append(_string(v))
    else:
        raise TypeError(type(v))


def write_document(table):
    cells = []
    for row in table["cells"]:
        for c in row:
            cells.append({"Font": c["Font"], "Text": c["Text"], "FColor": c["FColor"],
                          "align": c["align"], "BColor": c["BColor"]})
    doc = {
        "colWidths": ",".join(str(w) for w in table["colWidths"]),
        "rowHeights": ",".join(str(h) for h in table["rowHeights"]),
        "gridColor": table["gridColor"],
        "cells": cells,
        "merges": [{"m": "%d,%d,%d,%d" % tuple(m)} for m in table["merges"]],
    }
    out = []
    _value(doc, 0, out)
    return (''.join(out) + '\n').encode('utf-8')


# ---- reading a document -----------------------------------------------------------------

def _int(text):
    """A decimal integer as a 64-bit reader takes it; None when it is not one."""
    if not isinstance(text, str):
        return None
    sign, digits = ('', text)
    if text[:1] in ('+', '-'):
        sign, digits = text[0], text[1:]
    if not digits or not all('0' <= ch <= '9' for ch in digits):
        return None
    v = int(sign + digits)
    if not -(1 << 63) <= v < (1 << 63):
        return None
    return v


def _size(text):
    v = _int(text)
    if v is None or v < 0:
        return 0
    return min(v, MAX_EXTENT)


def _sizes(text):
    if not isinstance(text, str) or text == "":
        return []
    return [_size(p) for p in text.split(",")]


def _within(sizes):
    run = GW
    for i, s in enumerate(sizes):
        run += s + GW
        if run > MAX_EXTENT:
            return i
    return len(sizes)


def colour_name(text):
    """QColor(text).name() for the forms a table uses; None for an invalid colour."""
    if not isinstance(text, str):
        return None
    names = {"red": "#ff0000", "black": "#000000", "white": "#ffffff", "green": "#008000",
             "blue": "#0000ff", "yellow": "#ffff00"}
    t = text.strip().lower()
    if t in names:
        return names[t]
    if t.startswith('#') and all(ch in '0123456789abcdef' for ch in t[1:]):
        if len(t) == 7:
            return t
        if len(t) == 9:
            return '#' + t[3:]
        if len(t) == 4:
            return '#' + ''.join(ch * 2 for ch in t[1:])
    return None


def _font(text):
    parts = text.split(",") if isinstance(text, str) and text != "" else []
    family = parts[0] if parts else "tlei"
    size = _int(parts[1]) if len(parts) > 1 else None
    if size is None or size < 1:
        size = 13
    flags = ["1" if len(parts) > i and parts[i] == "1" else "0" for i in (2, 3, 4)]
    return "%s,%d,%s,%s,%s" % (family, size, flags[0], flags[1], flags[2])


def default_cell():
    return {"Font": "tlei,13,0,0,0", "Text": "", "FColor": "#ff0000", "align": 132,
            "BColor": "#000000"}


def read_document(data):
    doc = json.loads(data.decode('utf-8'))
    if not isinstance(doc, dict):
        doc = {}
    col_doc = _sizes(doc.get("colWidths", ""))
    row_doc = _sizes(doc.get("rowHeights", ""))
    cols = col_doc[:_within(col_doc)]
    keep = _within(row_doc)
    if cols:
        keep = min(keep, MAX_CELLS // len(cols))
    rows = row_doc[:keep]
    grid = colour_name(doc.get("gridColor", ""))
    arr = doc.get("cells", [])
    if not isinstance(arr, list):
        arr = []
    cells = []
    for r in range(len(rows)):
        row = []
        for c in range(len(cols)):
            i = r * len(col_doc) + c
            complete = (r + 1) * len(col_doc) <= len(arr)
            if complete:
                o = arr[i] if isinstance(arr[i], dict) else {}
                def text(key):
                    v = o.get(key, "")
                    return v if isinstance(v, str) else ""
                align = o.get("align", 0)
                # A number that is a whole integer; anything else reads 0.
                if isinstance(align, bool) or not isinstance(align, (int, float)) or align != int(align) \
                        or not -(1 << 31) <= align < (1 << 31):
                    align = 0
                align = int(align)
                fc, bc = colour_name(text("FColor")), colour_name(text("BColor"))
                row.append({"Font": _font(text("Font")), "Text": text("Text"),
                            "FColor": fc or "#000000", "align": align,
                            "BColor": bc or "#000000", "validF": fc is not None,
                            "validB": bc is not None})
            else:
                row.append(default_cell())
        cells.append(row)
    merges = []
    taken = set()
    marr = doc.get("merges", [])
    for entry in marr if isinstance(marr, list) else []:
        m = entry.get("m", "") if isinstance(entry, dict) else ""
        parts = m.split(",") if isinstance(m, str) else []
        if len(parts) != 4:
            continue
        n = [_int(p) for p in parts]
        if any(v is None for v in n):
            continue
        r, c, rs, cs = n
        if r < 0 or c < 0 or rs < 1 or cs < 1 or r + rs > len(row_doc) or c + cs > len(col_doc):
            continue
        if r >= len(rows) or c >= len(cols):
            continue
        rs2, cs2 = min(rs, len(rows) - r), min(cs, len(cols) - c)
        if (rs2, cs2) != (rs, cs) and rs2 * cs2 < 2:
            continue
        block = {(y, x) for y in range(r, r + rs2) for x in range(c, c + cs2)}
        if block & taken:
            continue
        taken |= block
        merges.append([r, c, rs2, cs2])
    table = {"colWidths": cols, "rowHeights": rows, "gridColor": grid or "#000000",
             "validGrid": grid is not None, "cells": cells, "merges": merges}
    table["tableSize"] = list(table_size(table))
    return table


# ---- geometry -------------------------------------------------------------------------

def table_size(t):
    if not t["colWidths"] or not t["rowHeights"]:
        return (-1, -1)
    return (GW + sum(w + GW for w in t["colWidths"]), GW + sum(h + GW for h in t["rowHeights"]))


def cell_rect(t, r, c, rs=1, cs=1):
    x = GW + sum(w + GW for w in t["colWidths"][:c])
    y = GW + sum(h + GW for h in t["rowHeights"][:r])
    w = sum(t["colWidths"][c:c + cs]) + GW * (cs - 1)
    h = sum(t["rowHeights"][r:r + rs]) + GW * (rs - 1)
    return (x, y, w, h)


def merge_at(t, r, c):
    for m in t["merges"]:
        if m[0] <= r < m[0] + m[2] and m[1] <= c < m[1] + m[3]:
            return m
    return None


def page_band(t, index, H, height):
    """Start row, end row and offset of one page, step by step as the drawing text says."""
    rows = t["rowHeights"]
    if index * H > height:
        index = height // H
        if height % H == 0:
            index -= 1
        index = max(index, 0)
    top = index * H
    start, run = len(rows) - 1, 0
    for r, h in enumerate(rows):
        if run + h + GW > top:
            start = r
            break
        run += h + GW
    before = sum(h + GW for h in rows[:start])
    offset = top - before
    if before + rows[start] + GW > top + H:
        end = start
    else:
        end, band = len(rows) - 1, GW
        for r in range(start, len(rows)):
            band += rows[r] + GW
            if band > H + offset:
                end = r
                break
    r = start
    while r <= end:
        for c in range(len(t["colWidths"])):
            m = merge_at(t, r, c)
            if m is None:
                continue
            if m[0] < start:
                offset += sum(h + GW for h in rows[m[0]:start])
                start = m[0]
            if m[0] + m[2] - 1 > end:
                end = m[0] + m[2] - 1
        r += 1
    return index, start, end, offset


# ---- pictures --------------------------------------------------------------------------

def _rgba(name):
    return (int(name[1:3], 16), int(name[3:5], 16), int(name[5:7], 16), 255)


def draw(t, rect_w, rect_h, show_way, index):
    from PIL import Image, ImageDraw
    size = table_size(t)
    empty = size == (-1, -1)
    W, Ht = size
    strip = not empty and Ht >= rect_h and show_way in (17, 18)
    if strip:
        Ht += 2
    rc = -1 if empty else Ht
    if empty:
        if rect_w < 1 or rect_h < 1:
            return None, rc, None
        return Image.new("RGBA", (rect_w, rect_h), (0, 0, 0, 255)), rc, None
    grid = _rgba(t["gridColor"])
    cols = t["colWidths"]

    def paint(img, dy, rows_range, merges):
        d = ImageDraw.Draw(img)
        def box(x, y, w, h, colour):
            if w > 0 and h > 0:
                d.rectangle([x, y - dy, x + w - 1, y - dy + h - 1], fill=_rgba(colour))
        for r in rows_range:
            for c in range(len(cols)):
                if merge_at(t, r, c) is None:
                    x, y, w, h = cell_rect(t, r, c)
                    box(x, y, w, h, t["cells"][r][c]["BColor"])
        for m in merges:
            x, y, w, h = cell_rect(t, *m)
            box(x, y, w, h, t["cells"][m[0]][m[1]]["BColor"])

    if index < 0:
        height = 65534 if Ht > 32767 else Ht
        img = Image.new("RGBA", (W, height), grid)
        if strip and height == Ht:
            ImageDraw.Draw(img).rectangle([0, height - 2, W - 1, height - 1], fill=(0, 0, 0, 255))
        paint(img, 0, range(len(t["rowHeights"])), t["merges"])
        return img, rc, None
    if rect_h < 1:
        return None, rc, None
    page, start, end, offset = page_band(t, index, rect_h, Ht)
    rows = t["rowHeights"]
    y_off = sum(h + GW for h in rows[:start])
    band_h = GW + sum(h + GW for h in rows[start:end + 1])
    band = Image.new("RGBA", (W, band_h), grid)
    met = []
    for r in range(start, end + 1):
        for c in range(len(cols)):
            m = merge_at(t, r, c)
            if m is not None and m not in met:
                met.append(m)
    paint(band, y_off, range(start, end + 1), met)
    out = Image.new("RGBA", (W, rect_h), (0, 0, 0, 0))
    if offset < band_h:
        out.paste(band.crop((0, offset, W, min(band_h, offset + rect_h))), (0, 0))
    return out, rc, [page, start, end, offset]


# ---- random tables ----------------------------------------------------------------------

def random_table(rng):
    cols = [rng.randint(1, 30) for _ in range(rng.randint(1, 12))]
    rows = [rng.randint(1, 25) for _ in range(rng.randint(1, 40))]
    def colour():
        return "#%06x" % rng.randrange(1 << 24)
    cells = [[{"Font": "tlei,13,0,0,0", "Text": "", "FColor": colour(), "align": 132,
               "BColor": colour()} for _ in cols] for _ in rows]
    merges, taken = [], set()
    for _ in range(rng.randint(0, 8)):
        r, c = rng.randrange(len(rows)), rng.randrange(len(cols))
        rs, cs = rng.randint(1, min(6, len(rows) - r)), rng.randint(1, min(4, len(cols) - c))
        block = {(y, x) for y in range(r, r + rs) for x in range(c, c + cs)}
        if rs * cs < 2 or block & taken:
            continue
        taken |= block
        merges.append([r, c, rs, cs])
    return {"colWidths": cols, "rowHeights": rows, "gridColor": colour(), "cells": cells,
            "merges": merges}


# ---- self-test ------------------------------------------------------------------------

def selftest():
    t = {"colWidths": [65, 65, 65], "rowHeights": [14] * 5, "gridColor": "#ff0000",
         "cells": [[default_cell() for _ in range(3)] for _ in range(5)], "merges": []}
    assert table_size(t) == (199, 76)
    assert page_band(t, 1, 40, 76) == (1, 2, 4, 10)
    assert page_band(t, 9, 40, 76)[0] == 1
    img, rc, _ = draw(t, 199, 40, 17, -1)
    assert rc == 78 and img.size == (199, 78) and img.getpixel((5, 77)) == (0, 0, 0, 255)
    page, rc, band = draw(t, 199, 40, 0, 1)
    assert page.size == (199, 40) and page.getpixel((0, 36)) == (0, 0, 0, 0)
    assert page.getpixel((0, 35)) == (255, 0, 0, 255)
    t["merges"] = [[1, 0, 3, 1]]
    assert page_band(t, 1, 40, 76) == (1, 1, 4, 25)
    doc = write_document(t)
    back = read_document(doc)
    assert back["merges"] == [[1, 0, 3, 1]] and back["tableSize"] == [199, 76]
    assert write_document(back) == doc
    assert _font("Sans") == "Sans,13,0,0,0" and _font("a,0,1") == "a,13,1,0,0"
    empty = write_document({"colWidths": [], "rowHeights": [], "gridColor": "#ff0000",
                            "cells": [], "merges": []})
    assert b'"merges": [\n    ]' in empty and empty.endswith(b"}\n")
    print("ok")


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "state":
        sys.stdout.write(json.dumps(read_document(sys.stdin.buffer.read())))
    elif mode == "states":
        data, pos, tables = sys.stdin.buffer.read(), 0, []
        while pos < len(data):
            nl = data.index(b"\n", pos)
            n = int(data[pos:nl])
            tables.append(read_document(data[nl + 1:nl + 1 + n]))
            pos = nl + 1 + n
        sys.stdout.write(json.dumps(tables))
    elif mode == "write":
        sys.stdout.buffer.write(write_document(json.loads(sys.stdin.buffer.read())))
    elif mode == "random":
        rng = random.Random(int(sys.argv[2]))
        for i in range(int(sys.argv[3])):
            with open(os.path.join(sys.argv[4], "table%d.json" % i), "wb") as f:
                f.write(write_document(random_table(rng)))
    elif mode == "draw":
        with open(sys.argv[2]) as f:
            jobs = json.load(f)
        docs, results = {}, []
        for job in jobs:
            if job["doc"] not in docs:
                with open(job["doc"], "rb") as f:
                    docs[job["doc"]] = read_document(f.read())
            img, rc, band = draw(docs[job["doc"]], job["rectWidth"], job["rectHeight"],
                                 job.get("showWay", 0), job.get("index", -1))
            if img is not None:
                if job["out"].endswith(".png"):
                    img.save(job["out"])
                else:
                    with open(job["out"], "wb") as f:
                        f.write(b"%d %d\n" % img.size + img.tobytes())
            results.append({"rcHeight": rc, "band": band, "null": img is None})
        sys.stdout.write(json.dumps(results))
    elif mode == "selftest":
        selftest()
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
