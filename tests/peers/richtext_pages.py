#!/usr/bin/python3
"""Peer of the cutting of a rich-text rendering into pages at its blank rows.

    richtext_pages.py < cases

Each input line is "h pattern": the area height and one character per row of the rendering,
"." for a blank row (all colour bytes 0) and "#" for a row with content. Prints, per line,
the pages as "first-last" joined by " " (the first row may be -1, a blank row above).

The scan keeps a page start s, a cut candidate c and an armed flag: a content row opens a
page and re-arms the flag once a candidate exists; the first blank row after content while
armed becomes the candidate; when the page has grown past h rows and a candidate exists,
rows s .. c-1 become a page and the scan goes on after c. A pending page at the end runs to
c-1 when the last content lies before c, else to the last row.
"""
import sys


def pages(h, rows):
    out = []
    s = None
    c = None
    armed = True
    y = 0
    n = len(rows)
    while y < n:
        if rows[y]:
            if s is None:
                s = y
            if c is not None and c > 0:
                armed = True
        elif s is not None and armed:
            c = y
            armed = False
        if c is not None and c > 0 and y - s > h:
            out.append((s, c - 1))
            y = c + 1
            s = None
            c = None
            armed = True
            continue
        y += 1
    if not out or (s is not None and s > 0):
        start = -1 if s is None else s
        if c is not None and c > start and not armed:
            end = c - 1
        else:
            end = n - 1
        out.append((start, end))
    return out


def main():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        h, pattern = line.split(" ", 1)
        rows = [ch == "#" for ch in pattern]
        print(" ".join("%d-%d" % p for p in pages(int(h), rows)))


if __name__ == "__main__":
    main()
