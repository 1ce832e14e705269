#!/usr/bin/env python3
"""Self-defined level rows of a sensor: may a new row join the existing ones?

Usage: sensor_levels.py [seed] [count]
Prints one JSON object {"cases": [...]}: each case holds "rows" (the existing rows), "row"
(the new one), every row as {"minc", "min", "maxc", "max"} (bounds as typed texts, flags as
booleans: the bound is included), and "verdict": "" when the row is accepted, else the key
of the message that refuses it.

The rule, written from the description of the level dialog:
- a bound that is not a decimal number (optional sign, digits with an optional fraction)
  refuses with pleaseInputNum; an upper bound below the lower one with maxMustAboveMin;
- every existing row the new range reaches (not lying wholly beyond either end) is looked
  at in list order, and the first objection refuses: the new range covering a row of two
  different bounds (rangeIsOverOther); the new lower bound strictly inside the row
  (minInExistRange), the new upper bound strictly inside it (maxInExistRange); a new lower
  bound equal to one of the row's bounds with the same include flag (minInExistRange), then
  the same for the upper bound (maxInExistRange). Bounds equal with different flags touch.
- rows with bounds that are not numbers are left out of the comparison.
"""
import json
import random
import re
import sys
from fractions import Fraction

NUMBER = re.compile(r"[-+]?(\d+(\.\d*)?|\.\d+)\Z")


def number(text):
    if not NUMBER.match(text):
        return None
    return Fraction(text.rstrip(".") if text.endswith(".") else text)


def objection(existing, new):
    lo_new, hi_new = number(new["min"]), number(new["max"])
    if lo_new is None or hi_new is None:
        return "pleaseInputNum"
    if hi_new < lo_new:
        return "maxMustAboveMin"
    for row in existing:
        lo, hi = number(row["min"]), number(row["max"])
        if lo is None or hi is None:
            continue
        beyond = lo_new > hi or hi_new < lo
        if beyond:
            continue
        if lo != hi and lo_new <= lo and hi_new >= hi:
            return "rangeIsOverOther"
        if lo < lo_new < hi:
            return "minInExistRange"
        if lo < hi_new < hi:
            return "maxInExistRange"
        same_low = [flag for bound, flag in ((lo, row["minc"]), (hi, row["maxc"])) if bound == lo_new]
        if new["minc"] in same_low:
            return "minInExistRange"
        same_high = [flag for bound, flag in ((lo, row["minc"]), (hi, row["maxc"])) if bound == hi_new]
        if new["maxc"] in same_high:
            return "maxInExistRange"
    return ""


BOUNDS = ["0", "5", "10", "10.0", "12.5", "20", "-5", "30", "7", "15", "2.25", "+3", ".5", "100"]
ODD = ["", "abc", "1e2", "5x", " 5", "--1", "."]


def bound(rnd):
    if rnd.random() < 0.04:
        return rnd.choice(ODD)
    return rnd.choice(BOUNDS)


def some_row(rnd, ordered):
    a, b = bound(rnd), bound(rnd)
    if ordered and number(a) is not None and number(b) is not None and number(b) < number(a):
        a, b = b, a
    return {"minc": rnd.random() < 0.5, "min": a, "maxc": rnd.random() < 0.5, "max": b}


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 23
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    rnd = random.Random(seed)
    cases = []
    for _ in range(count):
        existing = [some_row(rnd, True) for _ in range(rnd.randint(0, 4))]
        new = some_row(rnd, rnd.random() < 0.8)
        cases.append({"rows": existing, "row": new, "verdict": objection(existing, new)})
    # the example of the dialog: a row from 0 to 10 with 10 included, or excluded
    for maxc, verdict in ((True, "minInExistRange"), (False, "")):
        existing = [{"minc": True, "min": "0", "maxc": maxc, "max": "10"}]
        new = {"minc": True, "min": "10", "maxc": True, "max": "20"}
        assert objection(existing, new) == verdict
        cases.append({"rows": existing, "row": new, "verdict": verdict})
    sys.stdout.write(json.dumps({"cases": cases}))


if __name__ == "__main__":
    main()
