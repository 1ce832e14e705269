#!/usr/bin/python3
"""Makes the program's four built-in fonts from freely licensed Debian fonts.

    /usr/bin/python3 tools/gen_fonts.py [resources-folder]

Writes into <resources-folder>/fonts/ (default: resources/fonts/ of this repository)

  st.ttf  family "tsong"  Song style   from Noto Serif CJK SC Regular  (fonts-noto-cjk)
  ht.ttf  family "thei"   Hei style    from WenQuanYi Micro Hei        (fonts-wqy-microhei)
  kt.ttf  family "tkai"   Kai style    from LXGW WenKai Regular        (fonts-lxgw-wenkai)
  bs.ttf  family "tlei"   heavier Song from Noto Serif CJK SC Bold     (fonts-noto-cjk)

and beside each font <font>.license.txt with the source, the changes made and the
licence text.

Each font keeps the characters the program's screens need most, so that the program
stays small: printable ASCII, Latin-1 and Latin Extended-A, the GB2312 symbol rows 1 to 9,
the 3755 characters of GB2312 level 1 (rows 16 to 55) and every character the program
draws from its own tables (TABLE_TEXTS) or a new content item shows in the two Chinese
languages (the zh_hans and zh_hant texts of i18n/catalogue/KAVInfo.json). Characters outside this set
are drawn by Qt's fallback fonts. Vertical metrics tables are dropped (the program never
sets text vertically). Every name record is replaced, so that no reserved font name of a
source survives in the renamed font; the family is the one the program looks for.

The fonts are registered as the "Regular" face of their family (bs.ttf too, although it
is drawn from a bold source) so that bold text is made the same way for all four.

Needs python3-fonttools and the four font packages (tools/install-deps.sh). Running the
script again gives the same files.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

NOTO = "/usr/share/fonts/opentype/noto/"
SOURCES = [
    # file,   family,  source file,                                        ttc index, package
    ("st.ttf", "tsong", NOTO + "NotoSerifCJK-Regular.ttc", "Noto Serif CJK SC", "fonts-noto-cjk"),
    ("ht.ttf", "thei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "WenQuanYi Micro Hei",
     "fonts-wqy-microhei"),
    ("kt.ttf", "tkai", "/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf", None,
     "fonts-lxgw-wenkai"),
    ("bs.ttf", "tlei", NOTO + "NotoSerifCJK-Bold.ttc", "Noto Serif CJK SC", "fonts-noto-cjk"),
]

# Name records kept from the source: copyright, trademark, manufacturer, designer, their
# URLs and the licence. Everything that names the font is written anew.
KEPT_NAME_IDS = {0, 7, 8, 9, 11, 12, 13, 14}


# Characters the program draws from its own tables (lunar month and day names, week names,
# date-line literals, temperature units, numerals, the lunar measuring text): every font
# must have them, whatever the GB2312 rows hold.
TABLE_TEXTS = (
    "*正月二月三月四月五月六月七月八月九月十月冬月腊月"
    "初一初二初三初四初五初六初七初八初九初十十一十二十三十四十五十六十七十八十九"
    "二十廿一廿二廿三廿四廿五廿六廿七廿八廿九三十"
    "星期一星期二星期三星期四星期五星期六星期日MonTueWedThuFriSatSun"
    "年月日-/.:时分秒℃℉0123456789XIV正月初一"
)


def item_texts():
    """The Chinese texts of the content items' own catalogue (a new item's prompt, sensor
    labels and units), so that the default family of the two Chinese languages has them."""
    import json
    path = os.path.join(REPO, "i18n", "catalogue", "KAVInfo.json")
    with open(path, encoding="utf-8") as f:
        catalogue = json.load(f)
    return "".join(entry.get(lang, "") for entry in catalogue.values()
                   for lang in ("zh_hans", "zh_hant"))


def charset():
    """Code points of the subset, ascending."""
    points = set(range(0x20, 0x7F)) | set(range(0xA0, 0x180))
    points |= {ord(c) for c in TABLE_TEXTS}
    points |= {ord(c) for c in item_texts()}
    rows = list(range(0xA1, 0xAA)) + list(range(0xB0, 0xD8))  # rows 1-9 and 16-55
    for hi in rows:
        for lo in range(0xA1, 0xFF):
            try:
                text = bytes([hi, lo]).decode("gb2312")
            except UnicodeDecodeError:
                continue
            points.add(ord(text))
    return sorted(points)


def open_font(path, face_name):
    if not path.endswith(".ttc"):
        return TTFont(path, recalcTimestamp=False, lazy=False)
    index = 0
    while True:
        font = TTFont(path, fontNumber=index, recalcTimestamp=False, lazy=False)
        if font["name"].getDebugName(1) == face_name:
            return font
        index += 1


def rename(font, family, source_name):
    name = font["name"]
    version = name.getDebugName(5) or "Version 1.0"
    name.names = [n for n in name.names if n.nameID in KEPT_NAME_IDS]
    records = {
        1: family,
        2: "Regular",
        3: "Sorvane: %s" % family,
        4: family,
        5: version,
        6: family,
        10: "Subset of %s for the Sorvane LED editor; renamed." % source_name,
    }
    for name_id, text in records.items():
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    name.names.sort(key=lambda n: (n.platformID, n.platEncID, n.langID, n.nameID))

    os2 = font["OS/2"]
    os2.usWeightClass = 400
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | 0b1000000  # regular, not bold/italic
    font["head"].macStyle = 0
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [family]
        top = cff.topDictIndex[0]
        for key in ("FamilyName", "FullName"):
            if hasattr(top, key):
                setattr(top, key, family)
        if hasattr(top, "Weight"):
            top.Weight = "Regular"


# Unit signs some sources map to an empty glyph, and what they are made of.
COMPOSED_SIGNS = {0x2103: (0xB0, ord("C")), 0x2109: (0xB0, ord("F"))}


def compose_blank_signs(font):
    """Gives a sign whose glyph is empty the shapes of its parts side by side (degree sign,
    then the letter); returns the signs so made. Only outline (glyf) fonts have such gaps."""
    if "glyf" not in font:
        return []
    from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent
    cmap = font.getBestCmap()
    glyf, hmtx = font["glyf"], font["hmtx"]
    made = []
    for sign, parts in COMPOSED_SIGNS.items():
        name = cmap.get(sign)
        part_names = [cmap.get(p) for p in parts]
        if name is None or None in part_names:
            continue
        glyph = glyf[name]
        if glyph.isComposite() or glyph.numberOfContours != 0:
            continue
        composite = Glyph()
        composite.numberOfContours = -1
        composite.components = []
        x = 0
        for part in part_names:
            component = GlyphComponent()
            component.glyphName = part
            component.x, component.y = x, 0
            component.flags = 0x0001 | 0x0002  # 16-bit offsets, offsets are x/y values
            composite.components.append(component)
            x += hmtx[part][0]
        glyf[name] = composite
        hmtx[name] = (x, hmtx[part_names[0]][1])
        made.append(chr(sign))
    return made


def make_font(source_path, face_name, family, points, out_path):
    font = open_font(source_path, face_name)
    source_name = face_name or font["name"].getDebugName(1)
    composed = compose_blank_signs(font)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = ["kern"]
    options.hinting = False
    options.drop_tables += ["vhea", "vmtx", "VORG", "BASE", "FFTM", "DSIG", "mort", "morx"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=points)
    subsetter.subset(font)
    notice = font["name"].getDebugName(0) or ""
    rename(font, family, source_name)
    font.save(out_path)
    return source_name, notice, composed


def licence_text(package):
    """The licence paragraph of a Debian copyright file, as plain text."""
    if package == "fonts-wqy-microhei":
        with open("/usr/share/common-licenses/Apache-2.0", encoding="utf-8") as f:
            return f.read()
    path = "/usr/share/doc/%s/copyright" % package
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    # The stand-alone "License: <name>" paragraph that carries the full text.
    start = None
    for i, line in enumerate(lines):
        if line.startswith("License: ") and (i == 0 or lines[i - 1] == "") \
                and i + 1 < len(lines) and lines[i + 1].startswith(" "):
            if "OFL" in line or "SIL" in line:
                start = i
    if start is None:
        raise SystemExit("no licence paragraph in " + path)
    out = []
    for line in lines[start + 1:]:
        if not line.startswith(" "):
            break
        out.append("" if line.strip() == "." else line[1:])
    return "\n".join(out).rstrip() + "\n"


def copyright_lines(package):
    path = "/usr/share/doc/%s/copyright" % package
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out, inside = [], False
    for line in lines:
        if line.startswith("Files: *"):
            inside = True
            continue
        if inside:
            if line.startswith("Copyright:"):
                out.append(line[len("Copyright:"):].strip())
            elif line.startswith(" ") and out and not line.strip().startswith("."):
                out.append(line.strip())
            elif line.startswith("License:") or line == "":
                if out:
                    break
    return [l for l in out if l]


def main():
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "resources")
    folder = os.path.join(resources, "fonts")
    os.makedirs(folder, exist_ok=True)
    points = charset()
    for file_name, family, source_path, face_name, package in SOURCES:
        out_path = os.path.join(folder, file_name)
        source_name, notice, composed = make_font(source_path, face_name, family, points, out_path)
        licence = [
            "%s (family \"%s\")" % (file_name, family),
            "",
            "Made from %s (%s, Debian package %s) by tools/gen_fonts.py:"
            % (source_name, os.path.basename(source_path), package),
            "subset to %d characters (ASCII, Latin-1, Latin Extended-A, GB2312 rows 1-9 and"
            % len(points),
            "level 1, the characters of the program's own tables), vertical metrics dropped,",
            "every font name replaced by \"%s\"." % family,
        ]
        if composed:
            licence += ["The empty glyphs of %s were given the degree sign and the letter side by side."
                        % " and ".join(composed)]
        licence += [
            "",
            "Copyright of the source font:",
        ]
        licence += ["  " + l for l in copyright_lines(package)]
        licence += ["", "Copyright notice in the source font:", "  " + notice]
        if package == "fonts-lxgw-wenkai":
            licence += ["", "The source declares the Reserved Font Names \"霞鹜\" and \"LXGW\"; this "
                        "modified version uses neither."]
        if package == "fonts-wqy-microhei":
            licence += ["", "The source is dual licensed (Apache-2.0 or GPL-3+ with font "
                        "exception); this file is used under the Apache License 2.0."]
        licence += ["", "-" * 72, ""]
        with open(out_path + ".license.txt", "w", encoding="utf-8") as f:
            f.write("\n".join(licence) + licence_text(package))
        print("%s %s %d bytes" % (file_name, family, os.path.getsize(out_path)))


if __name__ == "__main__":
    main()
