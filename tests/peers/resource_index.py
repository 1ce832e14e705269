#!/usr/bin/env python3
"""The download index "index.json" of the resource catalogue, standard library only.

    resource_index.py write PATH   writes the sample index below to PATH
    resource_index.py read PATH    checks the form of PATH and prints one line per item:
                                   type TAB display names TAB name TAB origin

Form: a JSON array; each element an object with exactly the string members "type"
(the category's type key), "displayName" (its display names joined by ",") and
"fileName" (its downloaded and imported items, each "name,origin", joined by "|").
Only items of origin 1 or 2 are written, and a category without any is left out.
"""
import json
import sys

GIF_NAMES = ",".join(["Colorful"] * 12 + ["炫酷背景", "炫酷背景"])
HOLIDAY_NAMES = ",".join(["Holiday"] * 2 + ["Holidays"] + ["Holiday"] * 9 + ["节日", "節日"])

SAMPLE = [
    # One downloaded and one imported picture after the built-in ones.
    {"type": "gif", "displayName": GIF_NAMES, "fileName": "dl01.gif,1|725.png,2"},
    # A category the program does not have: becomes the sixth.
    {"type": "holiday", "displayName": HOLIDAY_NAMES,
     "fileName": "h1.gif,1|h2.gif,1|../h3.gif,1|h4.gif,2"},
    # Fewer display names than languages.
    {"type": "short", "displayName": "Short A,Short B,Short C", "fileName": "s1.png,2"},
    # Names and keys that would lead outside the download folder, odd origins and
    # malformed pieces: all dropped.
    {"type": "../escape", "displayName": "x", "fileName": "e.gif,1"},
    {"type": "a/b", "displayName": "x", "fileName": "e.gif,1"},
    {"type": "lace", "displayName": "lace",
     "fileName": "../../etc/passwd,2|/etc/passwd,2|sub/x.bmp,1|C:evil.bmp,2|"
                 "back\\slash.bmp,2|..,2|odd.bmp,3|neg.bmp,-1|word.bmp,x|nocomma.bmp|"
                 "ok.bmp,2"},
]


def write(path):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(SAMPLE, f, ensure_ascii=False, indent=4)


def read(path):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    if not isinstance(doc, list):
        raise SystemExit("index is not an array")
    out = []
    for element in doc:
        if not isinstance(element, dict) or set(element) != {"type", "displayName", "fileName"}:
            raise SystemExit("bad element %r" % (element,))
        if not all(isinstance(v, str) for v in element.values()):
            raise SystemExit("member that is not a string in %r" % (element,))
        if element["fileName"] == "":
            raise SystemExit("category without items written: %r" % (element,))
        for piece in element["fileName"].split("|"):
            name, origin = piece.split(",")
            if origin not in ("1", "2"):
                raise SystemExit("origin %s written" % origin)
            out.append("\t".join([element["type"], element["displayName"], name, origin]))
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("write", "read"):
        raise SystemExit(__doc__)
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2])
