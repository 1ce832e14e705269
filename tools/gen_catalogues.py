#!/usr/bin/env python3
"""Writes the built-in catalogues resources/configure/Configure.json (controller cards,
scan types and work modes) and resources/configure/Model.json (LED modules and
controllers of the selection assistant).

The rows are our own product data: invented card and module names, made up with a
fixed random seed so that running the script again gives the same files.

    python3 tools/gen_catalogues.py [--out DIR]
"""

import argparse
import json
import os
import random

CONFIGURE_VERSION = 79
MODEL_VERSION = 1

# ---------------------------------------------------------------------------------
# Work modes. The captions are in language-index order: Arabic, German, English,
# French, Japanese, Korean, Portuguese, Russian, Spanish, Tibetan, Uyghur, Vietnamese,
# simplified Chinese, traditional Chinese.
CAPTIONS = {
    "seven_long": [
        "تمديد الألوان السبعة", "Sieben Farben verlängert", "Seven colors lengthening",
        "Sept couleurs étendues", "7色延長", "7색 확장", "Sete cores estendidas",
        "Семь цветов, удлинённый", "Siete colores extendido", "ཚོན་མདོག་བདུན་རིང་སྐྱེད།",
        "يەتتە رەڭ ئۇزارتىش", "Bảy màu kéo dài", "七彩加长", "七彩加長"],
    "middle_gray": [
        "وضع التدرج الرمادي المتوسط", "Mittlere Graustufen", "Middle gray level mode",
        "Mode niveaux de gris moyens", "中階調モード", "중간 계조 모드",
        "Modo de nível de cinza médio", "Режим средней градации серого",
        "Modo de escala de grises media", "སྐྱ་མདོག་རིམ་པ་འབྲིང་པོའི་རྣམ་པ།",
        "ئوتتۇرا كۈلرەڭ دەرىجە ھالىتى", "Chế độ thang xám trung bình", "中灰度模式",
        "中灰度模式"],
    "high_gray": [
        "وضع التدرج الرمادي العالي", "Hohe Graustufen", "High gray mode",
        "Mode niveaux de gris élevés", "高階調モード", "고계조 모드", "Modo de cinza alto",
        "Режим высокой градации серого", "Modo de grises alto",
        "སྐྱ་མདོག་རིམ་པ་མཐོ་པོའི་རྣམ་པ།", "يۇقىرى كۈلرەڭ دەرىجە ھالىتى",
        "Chế độ thang xám cao", "高灰度模式", "高灰度模式"],
    "true_color": [
        "ألوان حقيقية", "Echtfarben", "True color", "Couleurs réelles", "トゥルーカラー",
        "트루 컬러", "Cores reais", "Истинные цвета", "Color verdadero", "ཚོན་མདོག་ངོ་མ།",
        "ھەقىقىي رەڭ", "Màu thực", "真彩色", "真彩色"],
    "seven_bg": [
        "خلفية بسبعة ألوان", "Sieben Farben mit Hintergrund", "Seven color background",
        "Sept couleurs avec arrière-plan", "7色背景", "7색 배경", "Sete cores com fundo",
        "Семь цветов с фоном", "Siete colores con fondo", "ཚོན་མདོག་བདུན་གྱི་རྒྱབ་ལྗོངས།",
        "يەتتە رەڭلىك تەگلىك", "Nền bảy màu", "七彩背景", "七彩背景"],
    "standard_low": [
        "الوضع القياسي (تدرج رمادي منخفض)", "Standardmodus (niedrige Graustufen)",
        "Standard mode(Low grayscale)", "Mode standard (niveaux de gris faibles)",
        "標準モード(低階調)", "표준 모드(저계조)", "Modo padrão (cinza baixo)",
        "Стандартный режим (низкая градация серого)", "Modo estándar (grises bajos)",
        "ཚད་ལྡན་རྣམ་པ། (སྐྱ་མདོག་རིམ་པ་དམའ་བ།)", "ئۆلچەملىك ھالەت (تۆۋەن كۈلرەڭ)",
        "Chế độ tiêu chuẩn (thang xám thấp)", "标准模式(低灰度)", "標準模式(低灰度)"],
}

# (para, both, caption) per class, in table order.
WORK_MODES_SD = [
    ("0,0,0,2,0", 0, "seven_long"),
    ("0,1,0,2,0", 0, "middle_gray"),
    ("0,3,1,2,8", 0, "middle_gray"),
    ("1,5,3,2,8", 0, "high_gray"),
    ("1,7,5,2,8", 0, "true_color"),
]
WORK_MODES_F = [
    ("0,0,0,1,0", 0, "seven_long"),
    ("0,0,0,0,0", 1, "seven_bg"),
    ("0,1,0,0,0", 1, "standard_low"),
    ("0,3,1,0,8", 1, "middle_gray"),
    ("1,5,3,2,8", 0, "high_gray"),
    ("1,7,5,2,8", 0, "true_color"),
]


def work_mode_rows(table):
    return [{"para": para, "both": both, "caption": [{"tr": t} for t in CAPTIONS[key]]}
            for para, both, key in table]


# ---------------------------------------------------------------------------------
# Scan types.
ROUTINGS = [
    ("straight", "直行", "直行"),
    ("Z-shaped, 4 rows", "4行折", "4行折"),
    ("Z-shaped, 8 rows", "8行折", "8行折"),
    ("U-shaped", "U形走线", "U形走線"),
    ("reverse Z", "反向折线", "反向折線"),
    ("two groups interleaved", "双组交错", "雙組交錯"),
]
DECODERS = [
    ("138 decoder", "138译码", "138譯碼"),
    ("no decoder", "无译码", "無譯碼"),
    ("shift decoder", "移位译码", "移位譯碼"),
    ("5958 decoder", "5958译码", "5958譯碼"),
]
COLOUR_NAMES = [("single colour", "单色", "單色"), ("dual colour", "双色", "雙色"),
                ("full colour", "全彩", "全彩")]

# Record lengths; every record has at least the 57 entries of the fixed part.
RECORD_LENGTHS = [57, 57, 57, 64, 73, 89, 121, 128, 185, 264]


def work_mode_values(para):
    return [int(v) for v in para.split(",")]


def scan_record(rng, code, colour_type, lines, per_width, per_height, normal):
    """One scan row: its default parameter record and its captions."""
    length = rng.choice(RECORD_LENGTHS)
    rec = [0] * length
    rec[2] = 2 if colour_type == 2 and rng.random() < 0.7 else 1
    rec[3], rec[4] = code >> 8, code & 0xFF
    width, height = per_width * 4, per_height * 2
    rec[5], rec[6] = width >> 8, width & 0xFF
    rec[7], rec[8] = height >> 8, height & 0xFF
    wm = work_mode_values(WORK_MODES_F[1][0] if colour_type == 2 else WORK_MODES_SD[0][0])
    rec[9], rec[10], rec[11], rec[14], rec[15] = wm
    rec[12] = rng.randint(0, 1)
    rec[13] = rng.randint(0, 1)
    rec[17] = 4 if colour_type < 2 and rng.random() < 0.6 else 0
    rec[18] = rng.choice([0, 1])
    rec[19] = rng.choice([0, 2, 4])
    rec[21] = rng.randint(0, 3)        # line decoder kind
    rec[22] = rng.randint(0, 7)        # driver chip kind
    rec[23] = rng.choice([1, 2, 3, 4])  # shift clock divider
    rec[24] = rng.randint(0, 15)
    rec[25] = rng.randint(0, 1)
    rec[26] = rng.choice([0, 8, 16])
    rec[27] = rng.choice([0, 0, 16, 32])  # bit 0 (SMSP) is the screen's
    rec[31] = 1 if colour_type == 2 else 0
    rec[32] = colour_type
    rec[33] = lines
    rec[34] = per_width & 0xFF
    rec[35] = per_height & 0xFF
    rec[36] = max(1, per_height // max(1, lines))  # data groups per unit
    rec[37] = rng.choice([1, 2, 4])
    rec[38] = rng.randint(0, 3)
    rec[39] = 0
    if colour_type == 1:
        rec[40], rec[41] = 0, 1
    elif colour_type == 2:
        rec[40], rec[41], rec[42] = 0, 1, 2
    for i in range(43, 57):
        rec[i] = rng.randint(0, 15)
    # Line-order table of the longer records.
    for i in range(57, length):
        rec[i] = (i - 57) % lines if rng.random() < 0.8 else rng.randint(0, 255)
    rec[0], rec[1] = 0, 0  # filled in by the screen
    routing = rng.choice(ROUTINGS)
    decoder = rng.choice(DECODERS)
    ratio = "1/%d" % lines
    size = "%dx%d" % (per_width, per_height)
    colour = COLOUR_NAMES[colour_type]
    caption = [
        "%s scan, %s unit, %s, %s, %s" % (ratio, size, colour[0], routing[0], decoder[0]),
        "%s扫描, %s单元, %s, %s, %s" % (ratio, size, colour[1], routing[1], decoder[1]),
        "%s掃描, %s單元, %s, %s, %s" % (ratio, size, colour[2], routing[2], decoder[2]),
    ]
    return {
        "para": ",".join(str(v) for v in rec),
        "code": code,
        "type": ratio,
        "normal": normal,
        "perWidth": per_width,
        "perHeight": per_height,
        "caption": [{"tr": t} for t in caption],
    }


def scans_sd(rng):
    rows = []
    normal = {1, 2, 5, 9, 17}
    for code in range(1, 53):
        if code == 2:
            rows.append(scan_record(rng, code, 0, 16, 32, 16, True))
            continue
        colour = 0 if code <= 28 else 1
        lines = rng.choice([16, 16, 16, 8, 8, 4, 4, 2, 1])
        per_height = rng.choice([16, 16, 16, 32, 8]) if lines <= 16 else 32
        per_height = max(per_height, lines)
        per_width = rng.choice([32, 32, 64, 16, 8])
        rows.append(scan_record(rng, code, colour, lines, per_width, per_height, code in normal))
    return rows


def scan_codes_f():
    return list(range(1, 161)) + list(range(201, 282))


def scans_f(rng):
    rows = []
    normal = {8, 16, 41, 57, 212, 230}
    for code in scan_codes_f():
        if code == 41:
            rows.append(scan_record(rng, code, 2, 16, 64, 32, True))
            continue
        lines = rng.choice([32, 16, 16, 16, 8, 8, 4, 2])
        per_height = lines * 2 if rng.random() < 0.8 else lines * 4
        per_height = min(per_height, 128)
        per_width = rng.choice([32, 64, 64, 128, 16])
        rows.append(scan_record(rng, code, 2, lines, per_width, per_height, code in normal))
    return rows


# ---------------------------------------------------------------------------------
# Controller cards.
MAKER = "Orvask"

SD_ONLY_CODES = list(range(0, 37)) + [42, 43]
SHARED_CODES = list(range(64, 83)) + [90]
F_ONLY_CODES = list(range(205, 218)) + [234]


def card_name(code):
    if code == 0:
        return "Auto"
    if 1 <= code <= 8:
        return "%s U%d" % (MAKER, 10 + code)
    if 9 <= code <= 16:
        return "%s W%d" % (MAKER, 20 + code - 8)
    if 17 <= code <= 24:
        return "%s N%d" % (MAKER, 30 + code - 16)
    if 25 <= code <= 30:
        return "%s B%d" % (MAKER, 40 + code - 24)
    if 31 <= code <= 36:
        return "%s S%d" % (MAKER, 50 + code - 30)
    if code == 42:
        return "%s G4" % MAKER
    if code == 43:
        return "%s G4-Plus" % MAKER
    if 64 <= code <= 82:
        suffix = ["", "E", "Pro"][(code - 64) % 3]
        return ("%s A%d%s" % (MAKER, 100 + (code - 64) * 5, suffix)).strip()
    if code == 90:
        return "%s AX9" % MAKER
    if 205 <= code <= 217:
        return "%s F%d" % (MAKER, 600 + (code - 205) * 10)
    if code == 234:
        return "%s FX2" % MAKER
    raise ValueError(code)


def rom_size(code):
    if code == 0:
        return 8
    if code <= 8:
        return [2, 4, 4, 8][code % 4]
    if code <= 36:
        return [8, 16, 32][code % 3]
    if code in (42, 43):
        return 64
    if code <= 90:
        return [64, 128, 256][code % 3]
    return [512, 1024, 2048, 4096][code % 4]


def sd_max_area(code):
    if code == 0:
        return "1048576,8192"
    if code <= 8:
        return ["16384,1024", "32768,2048"][code % 2]
    if code <= 36:
        return ["32768,2048", "65536,2048", "65536,4096", "131072,4096"][code % 4]
    if code in (42, 43):
        return "131072,4096"
    return ["262144,4096", "524288,8192"][code % 2]


# Heights offered in the full-colour load tables, tallest first.
F_HEIGHTS = [2048, 1536, 1024, 768, 512, 384, 256, 192, 128, 96, 64, 48, 32, 16]
# Share of the card's capacity per full-colour work mode, in table order.
F_MODE_SHARE = [1.0, 1.0, 0.5, 0.25, 0.125, 0.0625]


def load_pairs(area, max_width, max_height):
    """Height*width pairs, tallest first; stops at the first pair that reaches the
    card's widest line, below which every height gets that same width."""
    pairs = []
    for h in F_HEIGHTS:
        if h > max_height:
            continue
        w = min(max_width, (area // h) // 16 * 16)
        if w < 32:
            continue
        pairs.append((h, w))
        if w == max_width:
            break
    return pairs


def f_max_area(code, rng):
    if code == 0:
        area, max_w, max_h = 8 * 1024 * 1024, 16384, 2048
    elif code <= 90:
        area = rng.choice([131072, 262144, 524288])
        max_w, max_h = rng.choice([(4096, 512), (8192, 1024)])
    else:
        area = rng.choice([1048576, 2097152, 4194304])
        max_w, max_h = rng.choice([(8192, 1024), (16384, 2048)])
    groups = []
    for share in F_MODE_SHARE:
        pairs = load_pairs(int(area * share), max_w, max_h)
        groups.append(".".join("%d*%d" % p for p in pairs))
    return ";".join(groups)


EXT_PINS = ["S1.3,S2.2,S3.1,S4.0", "S1.1,S2.0", "S1.3,S2.2,S3.1,S4.0,S5.4,S6.5"]
EXT_MODULES = ["1,1,1,1,1,1", "1,1.3,1.2,0,0,1", "1,0,0,1,1,1", "0,1,1,0,0,0"]


def card_row(code, support, max_area, work_mode, rng, with_ext):
    row = {"num": code, "name": card_name(code), "support": ",".join(str(s) for s in support),
           "maxArea": max_area}
    if work_mode is not None:
        row["workMode"] = work_mode
    row["romSize"] = rom_size(code)
    if with_ext:
        pins = rng.choice(EXT_PINS)
        row["extIOPins"] = pins
        row["extModules"] = rng.choice(EXT_MODULES)
        row["extType"] = 1 if pins.count(",") < 3 else 2
    return row


def pick_support(rng, codes, share, must=None):
    chosen = [c for c in codes if rng.random() < share]
    if must is not None and must not in chosen:
        chosen.append(must)
    return sorted(chosen)


def cards_sd(rng, scan_codes):
    rows = [card_row(0, scan_codes, sd_max_area(0), None, rng, False)]
    for code in SD_ONLY_CODES[1:] + SHARED_CODES:
        if code <= 8:
            support = pick_support(rng, [c for c in scan_codes if c <= 28], 0.5, 2)
            work_mode = "0"  # single-colour cards without grey levels
        elif code <= 36 or code in (42, 43):
            support = pick_support(rng, scan_codes, 0.6)
            work_mode = rng.choice(["0", "0,1", "0,1,2", None, None])
        else:
            support = pick_support(rng, scan_codes, 0.85, 2)
            work_mode = None
        if not support:
            support = [2]
        with_ext = code >= 17 and rng.random() < 0.5
        rows.append(card_row(code, support, sd_max_area(code), work_mode, rng, with_ext))
    return rows


def cards_f(rng, scan_codes):
    rows = [card_row(0, scan_codes, f_max_area(0, rng), None, rng, False)]
    for code in SHARED_CODES + F_ONLY_CODES:
        share = 0.45 if code <= 90 else 0.8
        support = pick_support(rng, scan_codes, share, None if code % 7 == 0 else 41)
        with_ext = rng.random() < 0.6
        rows.append(card_row(code, support, f_max_area(code, rng), None, rng, with_ext))
    return rows


def configure():
    rng = random.Random(790)
    scan_sd = scans_sd(rng)
    scan_f = scans_f(rng)
    return {
        "ver": CONFIGURE_VERSION,
        "ScanSD": scan_sd,
        "ScanF": scan_f,
        "workModeSD": work_mode_rows(WORK_MODES_SD),
        "workModeF": work_mode_rows(WORK_MODES_F),
        "cardSD": cards_sd(rng, [s["code"] for s in scan_sd]),
        "cardF": cards_f(rng, [s["code"] for s in scan_f]),
    }


# ---------------------------------------------------------------------------------
# Model selector catalogue.
INTERFACES = ["12", "08", "75"]
COMMUNICATIONS = ["WiFi", "U盘", "网口", "4G", "蓝牙"]
MODEL_WORK_MODES = ["七彩加长", "七彩", "标准低灰", "中灰度", "高灰度图片", "真彩图片"]
COLOUR_WORDS = {"0": "单色", "1": "双色", "0,1": "单双色", "2": "全彩"}

# pitch (mm), width, height, interface id, scan ratio, colours, note. The recommended
# scan numbers are taken from the scan table (module_rows).
MODULES = [
    (10, 32, 16, 0, "1/4", "0", "户外"),
    (10, 32, 16, 0, "1/4", "1", "户外"),
    (10, 32, 16, 0, "1/16", "0", "半户外"),
    (8, 32, 16, 0, "1/4", "0", ""),
    (16, 16, 16, 0, "1/4", "0", "户外"),
    (4.75, 64, 32, 1, "1/16", "0,1", ""),
    (3.75, 64, 32, 1, "1/16", "0,1", ""),
    (7.62, 64, 32, 1, "1/16", "0,1", ""),
    (5, 64, 32, 1, "1/16", "0", "室内"),
    (5, 32, 16, 0, "1/8", "0", ""),
    (6, 32, 16, 0, "1/8", "1", ""),
    (12, 32, 16, 0, "1/4", "0", "户外"),
    (1.86, 128, 64, 2, "1/32", "2", "室内"),
    (2, 128, 64, 2, "1/32", "2", "室内"),
    (2.5, 64, 32, 2, "1/16", "2", "室内"),
    (2.5, 128, 64, 2, "1/32", "2", "室内"),
    (3, 64, 32, 2, "1/16", "2", "室内"),
    (3.076, 64, 32, 2, "1/16", "2", "室内"),
    (4, 64, 32, 2, "1/16", "2", "室内"),
    (4, 128, 64, 2, "1/16", "2", "户外"),
    (5, 64, 32, 2, "1/16", "2", "室内"),
    (5, 64, 32, 2, "1/8", "2", "户外"),
    (6, 32, 32, 2, "1/8", "2", "户外"),
    (6.67, 48, 48, 2, "1/8", "2", "户外"),
    (8, 32, 16, 2, "1/4", "2", "户外"),
    (6, 32, 16, 2, "1/8", "2", "户外"),
    (10, 32, 16, 2, "1/4", "2", "户外"),
    (10, 32, 16, 2, "1/2", "2", "户外"),
    (16, 16, 16, 2, "1/2", "2", "户外"),
    (1.5, 128, 64, 2, "1/32", "2", "室内"),
    (3.91, 64, 64, 2, "1/16", "2", "室内"),
]


def recommended_scans(scans, ratio, colour, width, height, turn):
    """Up to two scans of the module's ratio and colour type: those whose unit fits the
    module first, "normal" ones before the others, the rest taken in turn."""
    def colour_of(scan):
        return int(scan["para"].split(",")[32])
    same = [s for s in scans if s["type"] == ratio and colour_of(s) == colour]
    fitting = [s for s in same if width % s["perWidth"] == 0 and height % s["perHeight"] == 0]
    pool = fitting or same
    normal = [sc for sc in pool if sc["normal"]]
    others = [sc for sc in pool if not sc["normal"]]
    if others:
        turn %= len(others)
        others = others[turn:] + others[:turn]
    chosen = (normal + others)[:2]
    if not chosen:
        raise SystemExit("no %s scan of colour type %d for a %dx%d module"
                         % (ratio, colour, width, height))
    return ",".join(str(s["code"]) for s in chosen)


def module_rows(conf):
    rows = []
    for turn, (pitch, w, h, iface, scan, colours, note) in enumerate(MODULES):
        cls = {"0": 0, "1": 50, "0,1": 0, "2": 100}[colours]
        desc = "P%g%s %s %g*%gmm %d*%d" % (pitch, note, COLOUR_WORDS[colours],
                                           w * pitch, h * pitch, w, h)
        colour = int(colours.split(",")[0])
        table = conf["ScanF"] if colour == 2 else conf["ScanSD"]
        numbers = recommended_scans(table, scan, colour, w, h, turn)
        rows.append({"id": cls, "desc": desc, "width": w, "height": h, "multiple": pitch,
                     "interface": iface, "scan": scan, "number": numbers, "color": colours})
    return rows


ATTENTIONS = [
    "需配合专用转接板使用",
    "仅支持2.0及以上固件",
    "4G版本需另购流量卡",
    "U盘请格式化为FAT32",
    "超出带载时请降低灰度",
    "网口需与电脑直连或接入同一路由器",
    "蓝牙发送距离建议10米以内",
    "不支持视频节目",
    "扩展端口需另行供电",
    "高刷新需搭配指定驱动芯片",
]


def size_list(area, max_width, max_height):
    """Every height in steps of 16 up to the card's tallest screen, with the widest line
    for that height."""
    pairs = []
    for h in range(16, max_height + 1, 16):
        w = min(max_width, (area // h) // 16 * 16)
        if w < 16:
            break
        pairs.append("%d*%d" % (h, w))
    return ".".join(pairs)


def controller_rows(rng):
    rows = []
    # (colours, interface ports, communications, area, max width, max height)
    plans = []
    for i in range(14):    # single and dual colour cards
        ports = rng.choice(["1*0", "2*0", "2*0,1*1", "4*0,2*1", "8*0,4*1", "16*0,8*1"])
        comm = rng.choice(["1", "0,1", "1,2", "0,1,2", "1,3", "1,4", "0,1,4"])
        area = rng.choice([32768, 65536, 131072, 262144])
        plans.append(("0,1", ports, comm, area, rng.choice([1024, 2048, 4096]),
                      rng.choice([128, 256, 512])))
    for i in range(20):    # full colour cards
        ports = rng.choice(["2*2", "4*2", "8*2", "12*2", "16*2", "8*2,2*0"])
        comm = rng.choice(["0,1", "0,1,2", "1,2", "2", "0,1,2,3", "1,4", "0,2,3"])
        area = rng.choice([131072, 262144, 524288, 1048576, 2097152])
        plans.append(("2", ports, comm, area, rng.choice([2048, 4096, 8192]),
                      rng.choice([512, 1024])))
    for i in range(8):     # cards for every colour
        ports = rng.choice(["4*0,2*1,4*2", "8*0,4*1,8*2", "16*0,16*2"])
        comm = rng.choice(["0,1,2", "0,1,2,3,4", "1,2,3"])
        area = rng.choice([262144, 524288, 1048576])
        plans.append(("0,1,2", ports, comm, area, rng.choice([4096, 8192]),
                      rng.choice([512, 1024])))
    single_names = [card_name(c) for c in list(range(1, 37)) + [42, 43]]
    full_names = [card_name(c) for c in F_ONLY_CODES + SHARED_CODES[8:]]
    both_names = [card_name(c) for c in SHARED_CODES[:8]]
    rng.shuffle(single_names)
    rng.shuffle(full_names)
    rng.shuffle(both_names)
    attention_at = set(rng.sample(range(len(plans)), len(ATTENTIONS)))
    attentions = list(ATTENTIONS)
    used = set()
    for i, (colours, ports, comm, area, max_w, max_h) in enumerate(plans):
        pool = {"0,1": single_names, "2": full_names, "0,1,2": both_names}[colours]
        name = next(n for n in pool if n not in used)
        used.add(name)
        size = {}
        for colour in colours.split(","):
            if colour == "2":
                size["2"] = ";".join(size_list(int(area * share), max_w, max_h)
                                     for share in F_MODE_SHARE)
            else:
                size[colour] = size_list(area // (int(colour) + 1), max_w, max_h)
        row = {"id": {"0,1": 0, "2": 100, "0,1,2": 200}[colours], "desc": name,
               "interface": ports, "communicate": comm, "color": colours, "size": size}
        if i in attention_at:
            row["attention"] = attentions.pop(0)
        rows.append(row)
    return rows


def model(conf):
    rng = random.Random(135)
    return {
        "ver": MODEL_VERSION,
        "interface": [{"id": i, "desc": d} for i, d in enumerate(INTERFACES)],
        "communicate": [{"id": i, "desc": d} for i, d in enumerate(COMMUNICATIONS)],
        "model": module_rows(conf),
        "workmode": [{"id": i, "desc": d} for i, d in enumerate(MODEL_WORK_MODES)],
        "controller": controller_rows(rng),
    }


def write(path, document):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(document, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "configure"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    conf = configure()
    write(os.path.join(args.out, "Configure.json"), conf)
    write(os.path.join(args.out, "Model.json"), model(conf))


if __name__ == "__main__":
    main()
