#!/usr/bin/python3
"""Peer of the layout of date, timer, lunar and sensor items, from the layout rules alone.

Reads one JSON object from standard input: {"cases": [case, ...]}; writes {"cases": [result,
...]} in the same order. A case gives the item's fields, the area (w, h, margin), the
moment "now" (local, "yyyy-mm-ddThh:mm:ss"), the local offset from UTC in seconds, the
name of the item's time-zone entry ("" for none) and the font's metrics as measured:
"lineHeight", "charAdvances" (single characters) and "textAdvances" (whole texts). A
result holds the texts, colours, rectangles [x, y, w, h], content size, size, the timer
digits and, for lunar items, the clock date "yyyy-mm-dd" whose names are shown.

Every division truncates toward zero.
"""
import datetime
import json
import re
import sys

CHINESE_WEEK = ["星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"]
ENGLISH_WEEK = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def tmod(a, b):
    return a - b * tdiv(a, b)


def qt_format(moment, pattern):
    """The date-time patterns the items use: y, M, d, H, h, m, s runs; the rest literal."""
    out = []
    i = 0
    while i < len(pattern):
        c = pattern[i]
        j = i
        while j < len(pattern) and pattern[j] == c:
            j += 1
        run = j - i
        if c == "y" and run >= 4:
            out.append("%04d" % moment.year)
            run -= 4
            j = i + 4
        elif c == "y" and run >= 2:
            out.append("%02d" % (moment.year % 100))
            j = i + 2
        elif c in "MdHhms":
            value = {"M": moment.month, "d": moment.day, "H": moment.hour, "h": moment.hour,
                     "m": moment.minute, "s": moment.second}[c]
            take = min(run, 2)
            out.append(("%02d" if take == 2 else "%d") % value)
            j = i + take
        else:
            out.append(pattern[i:j])
        i = j
    return "".join(out)


def clock_time(case):
    now = datetime.datetime.fromisoformat(case["now"])
    if case.get("timeDifference", 0) == 0:
        return now
    hours, minutes = 0, 0
    found = re.match(r"\(UTC([+-])(\d\d):(\d\d)\)", case.get("zone", ""))
    if found:
        sign = -1 if found.group(1) == "-" else 1
        hours = sign * int(found.group(2))
        minutes = int(found.group(3))
        if hours < 0 or (hours == 0 and sign < 0):
            minutes = -minutes
    utc = now - datetime.timedelta(seconds=case["localOffset"])
    return utc + datetime.timedelta(seconds=(60 * hours + minutes) * 60)


def char_sum(case, text):
    return sum(case["charAdvances"][c] for c in text)


def advance(case, text):
    return case["textAdvances"][text]


def week_name(day, style):
    if style == 0:
        return CHINESE_WEEK[day.isoweekday() - 1]
    if style == 1:
        return ENGLISH_WEEK[day.isoweekday() - 1]
    return ""


def date_layout(case, area_w, area_h, lh, clock):
    pieces = []  # [text, colour, width]
    if case["content"]:
        pieces.append([case["content"], case["color"], advance(case, case["content"])])
    if case["showDate"]:
        pieces.append([qt_format(clock, case["formatDate"]), case["dateColor"],
                       char_sum(case, case["formatDate"])])
    if case["showWeek"]:
        name = week_name(clock, case["formatWeek"])
        if name:
            pieces.append([name, case["weekColor"], char_sum(case, name)])
    if case["showTime"]:
        pieces.append([qt_format(clock, case["formatTime"]), case["timeColor"],
                       char_sum(case, case["formatTime"])])
    n = len(pieces)
    rects = []
    if case["multiLine"]:
        cw = max([p[2] for p in pieces] + [0])
        ch = n * lh
        W, H = max(cw, area_w), max(ch, area_h)
        gap = tdiv(H - ch, n + 1)
        y = gap
        for p in pieces:
            rects.append([tdiv(W - p[2], 2), y, p[2], lh])
            y += lh + gap
    else:
        ch = lh
        H = max(lh, area_h)
        space = advance(case, " ")
        cw = sum(p[2] for p in pieces) + space * max(0, n - 1)
        W = max(cw, area_w)
        x = tdiv(W - cw, 2)
        for p in pieces:
            rects.append([x, tdiv(H - lh, 2), p[2], lh])
            x += p[2] + space
    return {"texts": [p[0] for p in pieces], "colours": [p[1] for p in pieces], "rects": rects,
            "content": [cw, ch], "size": [W, H]}


def timer_layout(case, area_w, area_h, lh):
    now = datetime.datetime.fromisoformat(case["now"])
    try:
        target = datetime.datetime.strptime(case["targetDate"] + " " + case["targetTime"],
                                            "%Y-%m-%d %H:%M:%S")
        s = int((target - now).total_seconds())
    except ValueError:
        s = 0
    kind = case["timerType"]
    r, w = 0, 0
    if s > 0:
        r = 0 if kind == 0 else s
    elif s < 0 and kind != 1:
        r, w = -s, case["xAlign"]
    units = case["showUnit"]
    shown = [len(units) > i and units[i] == "1" for i in range(4)]
    captions = case["unitCaption"].split("-")
    cap = lambda i: captions[i] if i < len(captions) else ""
    acc = case["accumulate"]
    numbers = []
    count = ""
    done = False

    def width(otherwise):
        nonlocal done
        if w > 0 and not done:
            done = True
            return w
        return otherwise

    if shown[0]:
        d = tdiv(r, 86400)
        r -= 86400 * d
        text = str(d).rjust(w, "0") if w > 0 else str(d)
        done = done or w > 0
        numbers.append(text)
        count += text + cap(0)
    if shown[1]:
        h = tdiv(r, 3600)
        if not acc:
            h = tmod(h, 24)
        r -= 3600 * h
        text = str(h).rjust(width(2), "0")
        numbers.append(text)
        count += text + cap(1)
    if shown[2]:
        m = tdiv(r, 60)
        if not acc:
            m = tmod(m, 60)
        r -= 60 * m
        text = str(m).rjust(width(2 if shown[1] or not acc else 4), "0")
        numbers.append(text)
        count += text + cap(2)
    if shown[3]:
        v = r if acc else tmod(r, 60)
        text = str(v).rjust(width(2 if shown[2] or not acc else (4 if shown[1] else 5)), "0")
        numbers.append(text)
        count += text + cap(3)
    texts, colours = [], []
    has_caption = case["content"] != ""
    wc, hc = (advance(case, case["content"]), lh) if has_caption else (0, 0)
    if has_caption:
        texts.append(case["content"])
        colours.append(case["color"])
    colours.append(case["color"])
    texts.append(count)
    # the count stands in one slot per character, a space taking the room of a "0"
    wv, hv = char_sum(case, count.replace(" ", "0")), lh
    if case["timerMultiLine"]:
        cw, ch = max(wv, wc), hv + hc
        W, H = max(cw, area_w), max(ch, area_h)
        gap = tdiv(H - hc - hv, 3 if hc != 0 else 2)
        align = case["xAlign"]
        left = lambda pw: 0 if align == 0 else (tdiv(W - pw, 2) if align == 1 else W - pw)
        rects = []
        if has_caption:
            rects.append([left(wc), gap, wc, hc])
            rects.append([left(wv), H - gap - hv, wv, hv])
        else:
            rects.append([left(wv), gap, wv, hv])
    else:
        ch = lh
        H = max(lh, area_h)
        y = tdiv(H - hv, 2)
        cw = wv + wc
        W = max(cw, area_w)
        rects = ([[0, y, wc, hc]] if has_caption else []) + [[wc, y, wv, hv]]
    return {"texts": texts, "colours": colours, "rects": rects, "content": [cw, ch],
            "size": [W, H], "timerDigits": "|".join(numbers)}


def lunar_layout(case, area_w, area_h, lh, clock):
    cw, ch = advance(case, "正月初一"), lh
    W, H = max(cw, area_w), max(ch, area_h)
    y = tdiv(H - ch, 2)
    return {"colours": [case["color"]] * 2,
            "rects": [[tdiv(W - cw, 2), y, tdiv(cw, 2), ch], [tdiv(W, 2), y, tdiv(cw, 2), ch]],
            "content": [cw, ch], "size": [W, H], "clockDate": clock.date().isoformat()}


def layout(case):
    area_w = case["w"] - 2 * case["margin"]
    area_h = case["h"] - 2 * case["margin"]
    lh = case["lineHeight"]
    clock = clock_time(case)
    kind = case["type"]
    if kind == 3:
        return date_layout(case, area_w, area_h, lh, clock)
    if kind == 5:
        return timer_layout(case, area_w, area_h, lh)
    if kind == 8:
        return lunar_layout(case, area_w, area_h, lh, clock)
    if kind == 11:
        cw = char_sum(case, "25")
        return {"texts": [], "rects": [], "content": [cw, lh],
                "size": [max(area_w, cw), max(area_h, lh)]}
    return {"texts": [], "colours": [], "rects": [], "content": [0, 0], "size": [0, 0]}


def main():
    request = json.load(sys.stdin)
    sys.stdout.write(json.dumps({"cases": [layout(c) for c in request["cases"]]}, ensure_ascii=False))


if __name__ == "__main__":
    main()
