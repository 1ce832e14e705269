#!/usr/bin/env python3
"""Reads a project file as an independent peer, standard library only.

    project.py FILE     prints one JSON object: {"screens": [...]} with, for every screen
                        of every group, {"group", "slot", "current", "programs": [...]};
                        a program is {"playMode", "playModePara", "lace", "bk", "rects"},
                        an area {"type", "rect": [left, top, width, height], "lace", "bk",
                        "xcz", "items": [item texts]}.
    project.py sensor-extra FILE VALUE
                        writes the file back with VALUE appended as one more entry to the
                        sensor parameter (field 3) of every sensor item (type 11), as a
                        document of another version may hold it.
    project.py set-play FILE MODE PARA
                        writes the file back with every program of the screens in use
                        set to play mode MODE with parameter PARA, as an older or edited
                        document may hold it.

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


def set_play(path, mode, para):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    groups = data if isinstance(data, list) else [{"curIndex": 0, "screens": [data]}]
    for group in groups:
        doc = group.get("screens", [])[group.get("curIndex", 0)]
        for p in doc.get("Screen", {}).get("Program", []):
            f = p.get("para", "").split(SEP)
            f += [""] * (4 - len(f))
            f[0], f[1] = mode, para
            p["para"] = SEP.join(f)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=4, ensure_ascii=False)


def sensor_extra(path, value):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    groups = data if isinstance(data, list) else [{"curIndex": 0, "screens": [data]}]
    for group in groups:
        doc = group.get("screens", [])[group.get("curIndex", 0)]
        for p in doc.get("Screen", {}).get("Program", []):
            for r in p.get("Rect", []):
                for i in r.get("Info", []):
                    f = i.get("para", "").split(SEP)
                    if f[0] == "11" and len(f) > 3:
                        f[3] += "-K)P(V-" + value
                        i["para"] = SEP.join(f)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=4, ensure_ascii=False)


def main():
    if sys.argv[1] == "sensor-extra":
        sensor_extra(sys.argv[2], sys.argv[3])
        return
    if sys.argv[1] == "set-play":
        set_play(sys.argv[2], sys.argv[3], sys.argv[4])
        return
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
