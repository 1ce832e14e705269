#!/usr/bin/env python3
"""Reads a project file as an independent peer, standard library only.

    project.py FILE     prints one JSON object: {"screens": [...]} with, for every screen
                        of every group, {"group", "slot", "current", "programs": [...]};
                        a program is {"playMode", "playModePara", "lace", "bk", "rects"},
                        an area {"type", "rect": [left, top, width, height], "lace", "bk",
                        "xcz", "items": [item texts]}.

A project file is a JSON array of screen groups {"curIndex", "screenName",
"usedControllerNum", "screens": [4 screen documents]}; a file may instead hold one screen
document. A screen document is {"Screen": {"para", ..., "Program": [{"para", "Rect":
[{"para", "Info": [{"para"}]}]}]}}. Program texts are the play mode, its parameter, the
border and the background joined by the field separator; area texts the type, the
rectangle as "l,t,w,h", the border, the background and the texture.
"""
import json
import sys

SEP = "-K)H(V-"


def program_of(p):
    f = p.get("para", "").split(SEP)
    f += [""] * (4 - len(f))
    rects = []
    for r in p.get("Rect", []):
        g = r.get("para", "").split(SEP)
        g += [""] * (5 - len(g))
        rect = [int(v) for v in g[1].split(",")] if g[1] else []
        rects.append({"type": int(g[0]) if g[0] else -1, "rect": rect, "lace": g[2], "bk": g[3],
                      "xcz": g[4], "items": [i.get("para", "") for i in r.get("Info", [])]})
    return {"playMode": f[0], "playModePara": f[1], "lace": f[2], "bk": f[3], "rects": rects}


def screen_of(doc):
    s = doc.get("Screen", {})
    return [program_of(p) for p in s.get("Program", [])]


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    out = []
    groups = data if isinstance(data, list) else [{"curIndex": 0, "screens": [data]}]
    for g, group in enumerate(groups):
        for slot, doc in enumerate(group.get("screens", [])):
            out.append({"group": g, "slot": slot, "current": slot == group.get("curIndex", 0),
                        "programs": screen_of(doc)})
    print(json.dumps({"screens": out}))


if __name__ == "__main__":
    main()
