#!/usr/bin/env python3
"""The area limit of the screen parameter page, computed independently of the program.

Usage: area_limit.py Configure.json
Prints one JSON object: {"cases": [...]} with, for every card of both card tables, every
work mode (full colour) or colour count (single and double colour) and a fixed set of
heights and widths, the largest width and height the card allows (-1: no limit).

Full colour: the work mode's entry of maxArea is a list of "height*width" pairs joined by
"."; the largest width for a height h is the width of the pair with the smallest height at
least h, the largest height for a width w the largest height whose pair's width is at least
w, 0 when there is no such pair; card 0 is not checked. Single and double colour: "area,
widest"; the usable area is area // (colour count + 1); the largest width for h is
min(usable // h, widest), the largest height for w is usable // w. For pairs listed by
falling height the positional reading ("the last pair from the end whose height is at
least h", "the first pair from the start whose width is at least w") must agree; the peer
reports both so that a test sees the agreement.
"""
import json
import sys

SIDES = [1, 8, 16, 32, 48, 64, 100, 128, 200, 256, 512, 640, 1000, 1024, 2048, 4096, 8192, 20000]


def pairs_of(max_area, work_mode):
    modes = max_area.split(";")
    if work_mode >= len(modes):
        return None
    out = []
    for entry in modes[work_mode].split("."):
        parts = entry.split("*")
        if len(parts) != 2 or not parts[0].isdigit() or not parts[1].isdigit():
            return None
        out.append((int(parts[0]), int(parts[1])))
    return out


def by_meaning(pairs, h=None, w=None):
    if h is not None:
        fitting = [p for p in pairs if p[0] >= h]
        if not fitting:
            return 0
        smallest = min(p[0] for p in fitting)
        return max(p[1] for p in fitting if p[0] == smallest)
    fitting = [p for p in pairs if p[1] >= w]
    return max((p[0] for p in fitting), default=0)


def by_position(pairs, h=None, w=None):
    if h is not None:
        for p in reversed(pairs):
            if p[0] >= h:
                return p[1]
        return 0
    for p in pairs:
        if p[1] >= w:
            return p[0]
    return 0


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        catalogue = json.load(f)
    cases = []
    for index, card in enumerate(catalogue["cardF"]):
        text = card["maxArea"]
        for mode in range(len(catalogue["workModeF"])):
            pairs = pairs_of(text, mode) if index != 0 else None
            for side in SIDES:
                case = {"colorType": 1, "card": index, "workMode": mode, "colorCount": 2,
                        "maxArea": text, "side": side}
                if pairs is None:
                    case.update(maxW=-1, maxH=-1, posW=-1, posH=-1)
                else:
                    case.update(maxW=by_meaning(pairs, h=side), maxH=by_meaning(pairs, w=side),
                                posW=by_position(pairs, h=side), posH=by_position(pairs, w=side))
                cases.append(case)
    for index, card in enumerate(catalogue["cardSD"]):
        area, widest = (int(x) for x in card["maxArea"].split(","))
        for count in (0, 1):
            usable = area // (count + 1)
            for side in SIDES:
                cases.append({"colorType": 0, "card": index, "workMode": 0, "colorCount": count,
                              "maxArea": card["maxArea"], "side": side,
                              "maxW": min(usable // side, widest), "maxH": usable // side})
    sys.stdout.write(json.dumps({"cases": cases}))


if __name__ == "__main__":
    main()
