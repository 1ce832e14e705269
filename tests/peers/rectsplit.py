#!/usr/bin/env python3
"""An independent screen-division peer, standard library only.

    rectsplit.py count    one "width-height-lace-items" description a line on stdin;
                          the number of variants a line on stdout
    rectsplit.py parse    one "split-width-height-lace-items-variant-any" a line on stdin;
                          a JSON object a line on stdout: {"ok": false} or
                          {"ok": true, "lists": [12 lists of [x, y, w, h]]}

Items are area types joined by ","; a clock-like item (2, 3, 5, 8, 11) carries
".width.height" of its content (more "."-fields are ignored). The clock-like item gets a
full-height strip of its width on the left (even variant) or right (odd variant) and the
variant number is halved; the others share the rest by the variant's layout.

Refused: a field count other than 7, a number that is not plain decimal digits, an area
type other than "0".."11", a clock-like item without its width, two clock-like items, an
inner size (screen less twice the border) that is not positive, a strip wider than the
inner width, a strip with four more items, more than four items, and a layout number that
the item count does not have.
"""
import json
import sys

CLOCK = {"2", "3", "5", "8", "11"}
TYPES = {str(t) for t in range(12)}


def number(text):
    if not text or not all(c in "0123456789" for c in text):
        return None
    v = int(text)
    return v if v <= 2**31 - 1 else None


def item_of(text):
    """(type, strip width or None) or None when malformed."""
    parts = text.split(".")
    if parts[0] not in TYPES:
        return None
    if parts[0] in CLOCK:
        if len(parts) < 2:
            return None
        cw = number(parts[1])
        if cw is None:
            return None
        return (int(parts[0]), cw)
    return (int(parts[0]), None)


def count(description):
    fields = description.split("-")
    if len(fields) != 4:
        return 0
    items = [item_of(t) for t in fields[3].split(",")]
    if any(i is None for i in items):
        return 0
    clock = any(i[1] is not None for i in items)
    table = {1: (1, 2), 2: (6, 2), 3: (6, 4), 4: (9, 12)}
    if len(items) not in table:
        return 0
    return table[len(items)][1 if clock else 0]


def two(L, T, w, h, k):
    if k == 0:
        return [(L, T, w // 2, h), (L + w // 2, T, w // 2, h)]
    if k == 1:
        return [(L, T, w, h // 2), (L, T + h // 2, w, h // 2)]
    share = {2: (2, 3), 3: (1, 3), 4: (3, 4), 5: (1, 4)}
    if k not in share:
        return None
    num, den = share[k]
    a = num * h // den
    return [(L, T, w, a), (L, T + a, w, h - a)]


def three(L, T, w, h, k):
    a, b, hw, hh = w // 3, h // 3, w // 2, h // 2
    rows = {
        0: [(L, T, a, h), (L + a, T, a, h), (L + 2 * a, T, w - 2 * a, h)],
        1: [(L, T, w, b), (L, T + b, w, b), (L, T + 2 * b, w, h - 2 * b)],
        2: [(L, T, hw, hh), (L + hw, T, hw, hh), (L, T + hh, w, hh)],
        3: [(L, T, w, hh), (L, T + hh, hw, hh), (L + hw, T + hh, hw, hh)],
        4: [(L, T, hw, hh), (L, T + hh, hw, hh), (L + hw, T, hw, h)],
        5: [(L, T, hw, h), (L + hw, T, hw, hh), (L + hw, T + hh, hw, hh)],
    }
    return rows.get(k)


def four(L, T, w, h, k):
    qw, qh, hw, hh = w // 4, h // 4, w // 2, h // 2
    rows = {
        0: [(L, T, qw, h), (L + qw, T, qw, h), (L + 2 * qw, T, qw, h),
            (L + 3 * qw, T, w - 3 * qw, h)],
        1: [(L, T, w, qh), (L, T + qh, w, qh), (L, T + 2 * qh, w, qh),
            (L, T + 3 * qh, w, h - 3 * qh)],
        2: [(L, T, hw, hh), (L, T + hh, hw, h - hh), (L + hw, T, w - hw, hh),
            (L + hw, T + hh, w - hw, h - hh)],
        3: [(L, T, hw, hh), (L, T + hh, hw, h - hh), (L + hw, T, qw, h),
            (L + hw + qw, T, w - hw - qw, h)],
        4: [(L, T, qw, h), (L + qw, T, hw, hh), (L + qw, T + hh, hw, h - hh),
            (L + qw + hw, T, w - hw - qw, h)],
        5: [(L, T, qw, h), (L + qw, T, qw, h), (L + 2 * qw, T, w - 2 * qw, hh),
            (L + 2 * qw, T + hh, w - 2 * qw, h - hh)],
        6: [(L, T, hw, hh), (L + hw, T, w - hw, hh), (L, T + hh, w, qh),
            (L, T + hh + qh, w, h - hh - qh)],
        7: [(L, T, w, qh), (L, T + qh, hw, hh), (L + hw, T + qh, w - hw, hh),
            (L, T + qh + hh, w, h - hh - qh)],
        8: [(L, T, w, qh), (L, T + qh, w, qh), (L, T + 2 * qh, hw, h - 2 * qh),
            (L + hw, T + 2 * qh, w - hw, h - 2 * qh)],
    }
    return rows.get(k)


def parse(description):
    fields = description.split("-")
    if len(fields) != 7:
        return None
    width, height, lace, v = (number(fields[i]) for i in (1, 2, 3, 5))
    if None in (width, height, lace, v):
        return None
    items = [item_of(t) for t in fields[4].split(",")]
    if any(i is None for i in items):
        return None
    clocks = [i for i in items if i[1] is not None]
    if len(clocks) > 1:
        return None
    W, H = width - 2 * lace, height - 2 * lace
    if W <= 0 or H <= 0:
        return None
    lists = [[] for _ in range(12)]
    L, T, w, h = lace, lace, W, H
    k = v
    if clocks:
        ctype, cw = clocks[0]
        if cw > W:
            return None
        if v % 2 == 0:
            lists[ctype].append((lace, lace, cw, H))
            L, w = lace + cw, W - cw
        else:
            lists[ctype].append((lace + W - cw, lace, cw, H))
            w = W - cw
        items = [i for i in items if i[1] is None]
        k = v // 2
    m = len(items)
    if m == 0:
        rects = []
    elif m == 1:
        rects = [(L, T, w, h)]
    elif m == 2:
        rects = two(L, T, w, h, k)
    elif m == 3:
        rects = three(L, T, w, h, k)
    elif m == 4 and not clocks:
        rects = four(L, T, w, h, k)
    else:
        return None
    if rects is None:
        return None
    for (t, _), r in zip(items, rects):
        lists[t].append(r)
    return lists


def main():
    mode = sys.argv[1]
    for line in sys.stdin.read().split("\n"):
        if not line:
            continue
        if mode == "count":
            print(count(line))
        else:
            lists = parse(line)
            if lists is None:
                print(json.dumps({"ok": False}))
            else:
                print(json.dumps({"ok": True, "lists": [[list(r) for r in l] for l in lists]}))


if __name__ == "__main__":
    main()
