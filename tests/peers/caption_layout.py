#!/usr/bin/env python3
"""An independent caption layout peer, standard library only.

    caption_layout.py     one JSON object on stdin, one JSON object on stdout (or a list
                          of them, and the list of the answers)

Input (metrics as the caller measured them for the caption's font):
    advances          {"character": advance in pixels, ...} for every character used
    fineAdvances      {"character": advance in 1/64 pixel, ...}; the advance of a string
                      is the sum of its characters' fine advances rounded to a pixel
    ascent, descent, fontHeight, pixelSize
    width, height     the area (W, H)
    effect, rotate, charSP, rowSP, heightAdjustment
    send              true for send mode, false for a preview
    headCloseToTail, reverse   flags of the item
    text              the item's content
    prompt            the text shown for the "not yet entered" marker

Output:
    records           [[text, thickness, length], ...] in layout order
    linesPerPage      lines per page (paged effects; null otherwise)
    pages             the item's page count (null when the text is empty: unchanged)
    frames, contentWidth, contentHeight
"""
import json
import sys

MAX_EDGE = 65528
PLACEHOLDER = "DFCPT"
BREAK = "%0A"


def tdiv(a, b):
    """Integer division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def ceil_div(a, b):
    return -((-a) // b)


def prepare(req):
    text = req["text"]
    if text == PLACEHOLDER:
        text = req.get("prompt", "")
    if req.get("reverse"):
        text = text[::-1]
    effect = req["effect"]
    horizontal = effect in (19, 20)
    if text:
        if horizontal:
            text = text.replace("\n", "").replace(BREAK, "")
        else:
            while text and text[-1] in " \n":
                text = text[:-1]
    text = text.replace("\n", BREAK)
    return text, horizontal


def layout(req):
    W, H = req["width"], req["height"]
    effect, rotate = req["effect"], req["rotate"] & 3
    send = bool(req["send"])
    text, horizontal = prepare(req)
    vertical = effect in (17, 18)
    across = rotate in (1, 3)

    if text == "":
        return {"records": [], "linesPerPage": None, "pages": None, "frames": 1,
                "contentWidth": W, "contentHeight": H}

    paragraphs = text.split(BREAK)
    if horizontal:
        paragraphs = ["".join(paragraphs)]
    else:
        paragraphs = [p if p else " " for p in paragraphs]

    adv_table = req["advances"]

    fine = req["fineAdvances"]

    def rounded(fine_sum):
        return (fine_sum + 32) // 64

    def adv(s):
        return rounded(sum(fine[c] for c in s))

    def prefix_sums(s):
        sums = [0]
        for c in s:
            sums.append(sums[-1] + fine[c])
        return sums

    px = req["pixelSize"]
    char_sp = max(req["charSP"], -(px // 2))
    row_sp = req["rowSP"]
    font_h = req["fontHeight"]
    adj = 2 * req["heightAdjustment"]
    line_h = font_h + adj
    line_hc = line_h if (vertical and rotate == 0) else min(line_h, H)
    step = line_h + char_sp

    if horizontal:
        s = paragraphs[0]
        length = adv(s)
        if send and length < W and req.get("headCloseToTail"):
            s = s * ceil_div(W, length)
            length = adv(s)
        if not across:
            if length > MAX_EDGE:
                sums = prefix_sums(s)
                n = min(MAX_EDGE // font_h, len(s))
                while rounded(sums[n]) > MAX_EDGE:
                    n -= 1
                while n < len(s) and rounded(sums[n]) + adv_table[s[n]] < MAX_EDGE:
                    n += 1
                s = s[:n]
                length = rounded(sums[n])
        else:
            length = step * len(s) - char_sp
            if length > MAX_EDGE:
                s = s[:tdiv(char_sp + MAX_EDGE, step)]
                length = step * len(s) - char_sp
        return {"records": [[s, line_h, length]], "linesPerPage": None,
                "pages": ceil_div(length, W), "frames": 1,
                "contentWidth": max(length, W), "contentHeight": H}

    records = []
    stopped = False
    for para in paragraphs:
        if not across:
            sums = prefix_sums(para)
            start = 0
            while start < len(para):
                end = start + 1
                while end < len(para) and rounded(sums[end + 1] - sums[start]) - char_sp <= W:
                    end += 1
                records.append([para[start:end], min(line_hc, H),
                                rounded(sums[end] - sums[start]) - char_sp])
                start = end
        else:
            n = max(1, tdiv(char_sp + W, step))
            for i in range(0, len(para), n):
                run = para[i:i + n]
                records.append([run, max(adv_table[c] for c in run), step * len(run) - char_sp])
                if not send and sum(r[1] for r in records) > 2 * H:
                    stopped = True
                    break
        if stopped:
            break

    count = len(records)
    if vertical:
        if across:
            content_h = sum(r[1] + row_sp for r in records) - row_sp
        else:
            content_h = (line_hc + row_sp) * count - row_sp
        return {"records": records, "linesPerPage": None, "pages": ceil_div(content_h, H),
                "frames": 1, "contentWidth": W, "contentHeight": max(content_h, H)}

    if not across:
        per_page = min(max(tdiv(row_sp + H, line_hc + row_sp), 1), count)
        pages = ceil_div(count, per_page)
    else:
        page_sizes = []  # [records on the page, whether a later record closed it]
        on_page, used = 0, 0
        for r in records:
            if on_page and used + r[1] + row_sp * on_page <= H:
                on_page += 1
                used += r[1]
                continue
            if on_page:
                page_sizes.append(on_page)
            on_page, used = 1, r[1]
        pages = len(page_sizes) + 1
        per_page = max(page_sizes) if page_sizes else 0
        if per_page == 0:
            per_page = count
    pages = min(pages, MAX_EDGE // H)
    return {"records": records, "linesPerPage": per_page, "pages": pages, "frames": pages,
            "contentWidth": W, "contentHeight": H}


def main():
    req = json.loads(sys.stdin.read())
    answer = [layout(r) for r in req] if isinstance(req, list) else layout(req)
    sys.stdout.write(json.dumps(answer, ensure_ascii=False))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
