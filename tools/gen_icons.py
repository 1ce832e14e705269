#!/usr/bin/python3
"""Draws the program's icons into resources/icon/.

    /usr/bin/python3 tools/gen_icons.py [--out FOLDER] [--sheet PICTURE.png]

Every icon is a clean line drawing with one stroke width and one palette, drawn at
twice the size the pages show it (a 24-pixel icon is a 48 x 48 file) on a transparent
background. The table ICONS maps each file name to its shown size and its drawing
function; a new icon is one more function and one more row.

--sheet also writes an overview for a person to look over: every icon at its shown
size, at its file size and magnified, on a light and on a dark background.

Everything is drawn from code and deterministically, so running the script again gives
the same pictures. Needs Pillow (python3-pil).
"""
import argparse
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "resources", "icon")

FILE_SCALE = 2        # file pixels per shown pixel
SUPER = 4             # drawing pixels per file pixel, for smooth edges
STROKE = 2.0          # stroke width in shown pixels, the same in every icon

# One palette for every icon; INK reads on the white controls and on the dark panels.
INK = (123, 133, 148)
DISABLED = (123, 133, 148, 100)      # the ink, faded: a step that is not available
ACCENT = (47, 140, 255)
CONFIRM = (23, 168, 26)              # the checked switch's green
WHITE = (255, 255, 255)
WHEEL = [(229, 72, 77), (255, 170, 0), (240, 220, 40), (23, 168, 26), (0, 190, 220),
         (47, 110, 255), (160, 80, 230)]


class Canvas:
    """Coordinates are in shown pixels; layers are composed in the order drawn."""

    def __init__(self, size):
        self.size = size
        self.k = FILE_SCALE * SUPER
        self.big = size * self.k
        self.layers = []          # (colour with alpha, or None to cut out, mask)

    # -- layers
    def _mask(self):
        return Image.new("L", (self.big, self.big), 0)

    def _p(self, x, y):
        return (x * self.k, y * self.k)

    def _add(self, colour, mask):
        self.layers.append((colour, mask))

    # -- strokes: round caps and joins
    def _stroke_into(self, mask, points, width, closed=False):
        d = ImageDraw.Draw(mask)
        w = width * self.k
        pts = [self._p(*p) for p in points]
        if closed:
            pts = pts + [pts[0]]
        for a, b in zip(pts, pts[1:]):
            d.line([a, b], fill=255, width=int(round(w)))
        r = w / 2
        for x, y in pts:
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)

    def line(self, points, colour=INK, width=STROKE, closed=False):
        m = self._mask()
        self._stroke_into(m, points, width, closed)
        self._add(colour, m)

    def arc_points(self, cx, cy, r, start, end, steps=48):
        """Points along a circle, angles in degrees, clockwise on screen."""
        out = []
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        return out

    def circle(self, cx, cy, r, colour=INK, width=STROKE):
        self.line(self.arc_points(cx, cy, r, 0, 360, 96), colour, width, closed=True)

    def disc(self, cx, cy, r, colour=INK):
        m = self._mask()
        x, y = self._p(cx, cy)
        R = r * self.k
        ImageDraw.Draw(m).ellipse([x - R, y - R, x + R, y + R], fill=255)
        self._add(colour, m)

    def polygon(self, points, colour=INK):
        m = self._mask()
        ImageDraw.Draw(m).polygon([self._p(*p) for p in points], fill=255)
        self._add(colour, m)

    def cut_line(self, points, width):
        """Clears what was drawn so far along a thick line (a gap around a stroke)."""
        m = self._mask()
        self._stroke_into(m, points, width)
        self._add(None, m)

    def paint(self, rgb_fn, mask_fn):
        """A many-coloured layer: rgb_fn(draw, k) paints colours, mask_fn(draw, k) the shape.

        The colours are scaled on their own, so neighbouring colours meet without seams."""
        rgb = Image.new("RGB", (self.big, self.big), WHITE)
        rgb_fn(ImageDraw.Draw(rgb), self.k)
        m = self._mask()
        mask_fn(ImageDraw.Draw(m), self.k)
        self._add(rgb, m)

    # -- output
    def image(self):
        n = self.size * FILE_SCALE
        out = Image.new("RGBA", (n, n), (0, 0, 0, 0))
        for colour, mask in self.layers:
            alpha = mask.resize((n, n), Image.Resampling.BOX)
            if colour is None:
                a = out.getchannel("A")
                out.putalpha(ImageChops.multiply(a, ImageChops.invert(alpha)))
                continue
            if isinstance(colour, Image.Image):
                layer = colour.resize((n, n), Image.Resampling.BOX).convert("RGBA")
            else:
                layer = Image.new("RGBA", (n, n), tuple(colour[:3]) + (255,))
                if len(colour) > 3:
                    alpha = alpha.point(lambda v, f=colour[3]: v * f // 255)
            layer.putalpha(alpha)
            out = Image.alpha_composite(out, layer)
        return out


# ----------------------------------------------------------------------------- icons
# Each function draws into a Canvas of its shown size (coordinates in shown pixels).


def draw_add(c):
    """The add entry of a picture list: a plus in a rounded frame."""
    s = c.size
    m = 3
    r = 4
    frame = (c.arc_points(m + r, m + r, r, 180, 270, 12) + c.arc_points(s - m - r, m + r, r, 270, 360, 12)
             + c.arc_points(s - m - r, s - m - r, r, 0, 90, 12) + c.arc_points(m + r, s - m - r, r, 90, 180, 12))
    c.line(frame, closed=True)
    h = s / 2
    c.line([(h, 7.5), (h, s - 7.5)])
    c.line([(7.5, h), (s - 7.5, h)])


def draw_cmb_more(c):
    """A combo box's drop-down mark: a chevron pointing down."""
    h = c.size / 2
    c.line([(h - 5, h - 2.5), (h, h + 2.5), (h + 5, h - 2.5)])


def _eye(c, pupil=True):
    s = c.size
    h = s / 2
    # the lids: two arcs of one circle each, meeting at the corners
    w, lift = 9.5, 5.5                      # half width, lid height
    r = (w * w + lift * lift) / (2 * lift)
    ang = math.degrees(math.asin(w / r))
    upper = c.arc_points(h, h - lift + r, r, 270 - ang, 270 + ang, 40)
    lower = c.arc_points(h, h + lift - r, r, 90 - ang, 90 + ang, 40)
    c.line(upper + lower[1:], closed=True)
    if pupil:
        c.circle(h, h, 2.8)


def draw_eye(c):
    """The password is shown."""
    _eye(c)


def draw_eye_no(c):
    """The password is hidden: the eye, struck through (no pupil: it would leave crumbs)."""
    _eye(c, pupil=False)
    s = c.size
    slash = [(5, 5), (s - 5, s - 5)]
    c.cut_line(slash, STROKE * 2.2)
    c.line(slash)


def draw_ok(c):
    """The chosen entry's mark; sits on swatches of any colour, so it brings its own disc."""
    h = c.size / 2
    c.disc(h, h, h - 0.25, WHITE)
    c.disc(h, h, h - 1.5, CONFIRM)
    c.line([(h - 3.6, h + 0.2), (h - 1.0, h + 2.8), (h + 3.8, h - 2.2)], WHITE, STROKE * 0.9)


def draw_close(c):
    s = c.size
    m = 6.5
    c.line([(m, m), (s - m, s - m)])
    c.line([(s - m, m), (m, s - m)])


def draw_random(c):
    """The face of the random-colour button: a colour wheel in a ring."""
    s = c.size
    h = s / 2
    R = h - 1

    def colours(d, k):
        n = len(WHEEL)
        for i, col in enumerate(WHEEL):
            a0 = -90 + i * 360 / n
            d.pieslice([0, 0, s * k, s * k], a0, a0 + 360 / n + 0.5, fill=col)
        # a light centre, so the face reads as a button and not as one more swatch
        d.ellipse([(h - 5) * k, (h - 5) * k, (h + 5) * k, (h + 5) * k], fill=WHITE)

    def shape(d, k):
        d.ellipse([(h - R) * k, (h - R) * k, (h + R) * k, (h + R) * k], fill=255)

    c.paint(colours, shape)
    c.circle(h, h, R - STROKE / 2)
    c.circle(h, h, 5)


def _chevron(c, direction, colour):
    h = c.size / 2
    d = 3.5 * direction
    c.line([(h + d, h - 7), (h - d, h), (h + d, h + 7)], colour)


def draw_ml(c):
    _chevron(c, 1, INK)


def draw_mln(c):
    """No earlier entry: the left arrow, faded."""
    _chevron(c, 1, DISABLED)


def draw_mr(c):
    _chevron(c, -1, INK)


def draw_mrn(c):
    """No later entry: the right arrow, faded."""
    _chevron(c, -1, DISABLED)


def _span(c, vertical):
    """A two-headed arrow between two bars: the crop spans the picture in one direction."""
    s = c.size
    h = s / 2
    e = 3                 # the bars' inset from the edge
    t = 6.5               # the arrow heads' tips
    pts = {
        "bar1": [(h - 7, e), (h + 7, e)],
        "bar2": [(h - 7, s - e), (h + 7, s - e)],
        "shaft": [(h, t), (h, s - t)],
        "head1": [(h - 3.5, t + 3.5), (h, t), (h + 3.5, t + 3.5)],
        "head2": [(h - 3.5, s - t - 3.5), (h, s - t), (h + 3.5, s - t - 3.5)],
    }
    for p in pts.values():
        c.line(p if vertical else [(y, x) for x, y in p])


def draw_top_bottom(c):
    _span(c, True)


def draw_left_right(c):
    _span(c, False)


def draw_expand(c):
    """The whole picture: four corners pointing outwards."""
    s = c.size
    e, a = 3, 6.5          # inset, length of a corner's arms
    for sx in (0, 1):
        for sy in (0, 1):
            fx = (lambda v: v) if sx == 0 else (lambda v: s - v)
            fy = (lambda v: v) if sy == 0 else (lambda v: s - v)
            c.line([(fx(e), fy(e + a)), (fx(e), fy(e)), (fx(e + a), fy(e))])
            c.line([(fx(e + 1), fy(e + 1)), (fx(e + 6.5), fy(e + 6.5))])


def _magnifier(c):
    """A lens with its handle; returns the lens centre and radius."""
    cx, cy, r = 10, 10, 6.5
    c.circle(cx, cy, r)
    c.line([(cx + r * 0.72 + 0.6, cy + r * 0.72 + 0.6), (c.size - 3.5, c.size - 3.5)])
    return cx, cy, r


def draw_zoom_in(c):
    """The canvas grows: a lens with a plus."""
    cx, cy, _ = _magnifier(c)
    c.line([(cx - 3, cy), (cx + 3, cy)])
    c.line([(cx, cy - 3), (cx, cy + 3)])


def draw_zoom_out(c):
    """The canvas shrinks: a lens with a minus."""
    cx, cy, _ = _magnifier(c)
    c.line([(cx - 3, cy), (cx + 3, cy)])


def draw_zoom_actual(c):
    """One LED pixel per screen pixel: a lens around a single square dot."""
    cx, cy, _ = _magnifier(c)
    c.polygon([(cx - 2, cy - 2), (cx + 2, cy - 2), (cx + 2, cy + 2), (cx - 2, cy + 2)])


def draw_split(c):
    """Divide the screen among the areas: a frame cut into three cells."""
    s = c.size
    m = 3.5
    c.line([(m, m), (s - m, m), (s - m, s - m), (m, s - m)], closed=True)
    c.line([(s / 2, m), (s / 2, s - m)])
    c.line([(s / 2, s / 2), (s - m, s / 2)])


def _expand_to(c, direction):
    """An arrow running to a bar: the area grows to the screen's edge on that side."""
    s = c.size
    h = s / 2
    e = 3.5
    pts = [[(e, h - 7), (e, h + 7)],                       # the bar at the left edge
           [(s - 5, h), (e + 3, h)],                        # the shaft
           [(e + 7, h - 4), (e + 3, h), (e + 7, h + 4)]]    # the head
    turn = {"left": lambda x, y: (x, y), "right": lambda x, y: (s - x, y),
            "up": lambda x, y: (y, x), "down": lambda x, y: (y, s - x)}[direction]
    for p in pts:
        c.line([turn(x, y) for x, y in p])


def draw_expand_left(c):
    _expand_to(c, "left")


def draw_expand_right(c):
    _expand_to(c, "right")


def draw_expand_up(c):
    _expand_to(c, "up")


def draw_expand_down(c):
    _expand_to(c, "down")


def draw_delete(c):
    """Remove an area: a bin with a lid."""
    s = c.size
    h = s / 2
    c.line([(5, 7), (s - 5, 7)])
    c.line([(h - 2.5, 7), (h - 2.5, 4.5), (h + 2.5, 4.5), (h + 2.5, 7)])
    c.line([(7, 7), (8, s - 4), (s - 8, s - 4), (s - 7, 7)])
    c.line([(h - 2, 10.5), (h - 2, s - 7.5)])
    c.line([(h + 2, 10.5), (h + 2, s - 7.5)])


# The main window's tool bar sits on its blue band: its icons are drawn in white.
def draw_tb_list(c):
    """The program list: three rows with their bullets."""
    s = c.size
    for y in (7, s / 2, s - 7):
        c.disc(6, y, 1.6, WHITE)
        c.line([(10, y), (s - 4, y)], WHITE)


def draw_tb_addarea(c):
    """Add an area: a dashed frame with a plus."""
    s = c.size
    h = s / 2
    c.line([(4, 4), (s - 4, 4), (s - 4, s - 4), (4, s - 4)], WHITE, closed=True)
    c.line([(h, 8), (h, s - 8)], WHITE)
    c.line([(8, h), (s - 8, h)], WHITE)


def draw_tb_template(c):
    """Layout templates: a frame divided into a wide cell and two small ones."""
    s = c.size
    c.line([(4, 4), (s - 4, 4), (s - 4, s - 4), (4, s - 4)], WHITE, closed=True)
    c.line([(4, s / 2), (s - 4, s / 2)], WHITE)
    c.line([(s / 2, s / 2), (s / 2, s - 4)], WHITE)


def draw_tb_back(c):
    """Back to the previous page: an arrow pointing left."""
    s = c.size
    h = s / 2
    c.line([(s - 5, h), (6, h)], WHITE)
    c.line([(12, h - 6), (6, h), (12, h + 6)], WHITE)


def draw_tb_settings(c):
    """The system menu: a cog."""
    s = c.size
    h = s / 2
    c.circle(h, h, 3.2, WHITE)
    c.circle(h, h, 7, WHITE)
    for k in range(8):
        a = k * math.pi / 4
        c.line([(h + 7 * math.cos(a), h + 7 * math.sin(a)), (h + 10 * math.cos(a), h + 10 * math.sin(a))], WHITE)


def draw_tb_busy(c):
    """Work in progress: an open ring that the window turns."""
    s = c.size
    h = s / 2
    c.line(c.arc_points(h, h, s / 2 - 4, 0, 270), ACCENT)


# The table editor's tool bars (28 pixels, on the dialog's light tool bar).
def _frame(c, m=4):
    s = c.size
    c.line([(m, m), (s - m, m), (s - m, s - m), (m, s - m)], closed=True)


def draw_tbl_new(c):
    """A new sheet: a page with a folded corner and a plus."""
    s = c.size
    c.line([(6, 3.5), (s - 10, 3.5), (s - 6, 7.5), (s - 6, s - 3.5), (6, s - 3.5)], closed=True)
    c.line([(s - 10, 3.5), (s - 10, 7.5), (s - 6, 7.5)])
    h = s / 2
    c.line([(h, h - 4.5), (h, h + 5.5)], ACCENT)
    c.line([(h - 5, h + 0.5), (h + 5, h + 0.5)], ACCENT)


def draw_tbl_folder(c):
    """Import a workbook: an open folder."""
    s = c.size
    c.line([(3.5, 7), (10, 7), (12.5, 9.5), (s - 5, 9.5), (s - 5, 12)])
    c.line([(3.5, 7), (3.5, s - 5), (s - 6.5, s - 5), (s - 2.5, 12), (7.5, 12), (3.5, s - 5)])


def draw_tbl_bold(c):
    """Bold: a heavy B."""
    w = STROKE * 1.6
    c.line([(9, 5), (9, 23)], width=w)
    c.line([(9, 5), (15, 5)] + c.arc_points(15, 9.25, 4.25, 270, 450, 24) + [(9, 13.5)], width=w)
    c.line([(9, 13.5), (16, 13.5)] + c.arc_points(16, 18.25, 4.75, 270, 450, 24) + [(9, 23)], width=w)


def draw_tbl_italic(c):
    """Italic: a slanted I with its serifs."""
    c.line([(12, 5), (21, 5)])
    c.line([(7, 23), (16, 23)])
    c.line([(16.5, 5), (11.5, 23)])


def draw_tbl_underline(c):
    """Underline: a U above a line."""
    c.line([(8, 4.5), (8, 14)] + c.arc_points(14, 14, 6, 180, 0, 24)[::-1][::-1] + [(20, 4.5)])
    c.line([(6, 23.5), (22, 23.5)], ACCENT)


def draw_tbl_clear(c):
    """Clear the texts: an eraser on a line."""
    s = c.size
    c.line([(5, 16), (15, 6), (23, 14), (13, 24), (9, 24)], closed=False)
    c.line([(9, 24), (5, 20), (5, 16)])
    c.line([(10, 11), (18, 19)])
    c.line([(16, 24), (s - 3.5, 24)], ACCENT)


def _lines_h(c, align):
    lengths = [18, 12, 18, 12]
    for i, n in enumerate(lengths):
        y = 6 + i * 5.3
        if align == "left":
            x0 = 5
        elif align == "right":
            x0 = c.size - 5 - n
        else:
            x0 = (c.size - n) / 2
        c.line([(x0, y), (x0 + n, y)])


def draw_tbl_align_left(c):
    _lines_h(c, "left")


def draw_tbl_align_center(c):
    _lines_h(c, "center")


def draw_tbl_align_right(c):
    _lines_h(c, "right")


def _lines_v(c, align):
    """Two bars against a line: where the text sits in the cell's height."""
    s = c.size
    if align == "top":
        c.line([(4, 4), (s - 4, 4)], ACCENT)
        c.line([(10, 8), (10, 20)])
        c.line([(18, 8), (18, 15)])
    elif align == "bottom":
        c.line([(4, s - 4), (s - 4, s - 4)], ACCENT)
        c.line([(10, s - 8), (10, s - 20)])
        c.line([(18, s - 8), (18, s - 15)])
    else:
        c.line([(4, s / 2), (s - 4, s / 2)], ACCENT)
        c.line([(10, s / 2 - 7), (10, s / 2 + 7)])
        c.line([(18, s / 2 - 4), (18, s / 2 + 4)])


def draw_tbl_align_top(c):
    _lines_v(c, "top")


def draw_tbl_align_vc(c):
    _lines_v(c, "vc")


def draw_tbl_align_bottom(c):
    _lines_v(c, "bottom")


def _size_step(c, vertical, grow):
    """Two edges of a column (row) with arrows pushing them apart or together."""
    s = c.size
    h = s / 2
    edges = [[(4, 5), (4, s - 5)], [(s - 4, 5), (s - 4, s - 5)]]
    if grow:
        arrows = [[(h - 2, h), (8, h)], [(12, h - 4), (8, h), (12, h + 4)],
                  [(h + 2, h), (s - 8, h)], [(s - 12, h - 4), (s - 8, h), (s - 12, h + 4)]]
    else:
        arrows = [[(8, h), (h - 2.5, h)], [(h - 6.5, h - 4), (h - 2.5, h), (h - 6.5, h + 4)],
                  [(s - 8, h), (h + 2.5, h)], [(h + 6.5, h - 4), (h + 2.5, h), (h + 6.5, h + 4)]]
    turn = (lambda x, y: (y, x)) if vertical else (lambda x, y: (x, y))
    for p in edges:
        c.line([turn(x, y) for x, y in p])
    for p in arrows:
        c.line([turn(x, y) for x, y in p], ACCENT)


def draw_tbl_col_inc(c):
    _size_step(c, False, True)


def draw_tbl_col_dec(c):
    _size_step(c, False, False)


def draw_tbl_row_inc(c):
    _size_step(c, True, True)


def draw_tbl_row_dec(c):
    _size_step(c, True, False)


def draw_tbl_merge(c):
    """Merge cells: a frame whose middle line gives way to two arrows meeting."""
    s = c.size
    h = s / 2
    _frame(c)
    c.line([(h, 4), (h, 9)])
    c.line([(h, s - 9), (h, s - 4)])
    c.line([(7, h), (h - 2, h)], ACCENT)
    c.line([(h - 5.5, h - 3.5), (h - 2, h), (h - 5.5, h + 3.5)], ACCENT)
    c.line([(s - 7, h), (h + 2, h)], ACCENT)
    c.line([(h + 5.5, h - 3.5), (h + 2, h), (h + 5.5, h + 3.5)], ACCENT)


def draw_tbl_unmerge(c):
    """Cancel a merge: a frame split by its middle line, arrows moving apart."""
    s = c.size
    h = s / 2
    _frame(c)
    c.line([(h, 4), (h, s - 4)])
    c.line([(h - 3, h), (8, h)], ACCENT)
    c.line([(11.5, h - 3.5), (8, h), (11.5, h + 3.5)], ACCENT)
    c.line([(h + 3, h), (s - 8, h)], ACCENT)
    c.line([(s - 11.5, h - 3.5), (s - 8, h), (s - 11.5, h + 3.5)], ACCENT)


def _table_line(c, vertical, mark):
    """A table of two lines beside a new or removed one, marked with a plus or a cross."""
    s = c.size
    turn = (lambda x, y: (y, x)) if vertical else (lambda x, y: (x, y))
    frame = [(3.5, 4), (15, 4), (15, s - 4), (3.5, s - 4)]
    c.line([turn(x, y) for x, y in frame], closed=True)
    c.line([turn(x, y) for x, y in [(3.5, s / 2), (15, s / 2)]])
    cx, cy = 22, s / 2
    if mark == "plus":
        c.line([turn(x, y) for x, y in [(cx, cy - 3.8), (cx, cy + 3.8)]], ACCENT)
        c.line([turn(x, y) for x, y in [(cx - 3.8, cy), (cx + 3.8, cy)]], ACCENT)
    else:
        red = (229, 72, 77)
        c.line([turn(x, y) for x, y in [(cx - 3.5, cy - 3.5), (cx + 3.5, cy + 3.5)]], red)
        c.line([turn(x, y) for x, y in [(cx - 3.5, cy + 3.5), (cx + 3.5, cy - 3.5)]], red)


def draw_tbl_insert_col(c):
    _table_line(c, False, "plus")


def draw_tbl_insert_row(c):
    _table_line(c, True, "plus")


def draw_tbl_delete_col(c):
    _table_line(c, False, "cross")


def draw_tbl_delete_row(c):
    _table_line(c, True, "cross")


def draw_tbl_auto_height(c):
    """Fit the rows to their texts: text lines beside a two-headed vertical arrow."""
    s = c.size
    for i, n in enumerate([12, 9, 12]):
        y = 8 + i * 6
        c.line([(4, y), (4 + n, y)])
    x = s - 6
    c.line([(x, 5), (x, s - 5)], ACCENT)
    c.line([(x - 3.5, 8.5), (x, 5), (x + 3.5, 8.5)], ACCENT)
    c.line([(x - 3.5, s - 8.5), (x, s - 5), (x + 3.5, s - 8.5)], ACCENT)


def _bar_arrow(c, direction):
    """The scroll bar's step buttons: a small chevron."""
    h = c.size / 2
    pts = [(h - 4, h + 2), (h, h - 2), (h + 4, h + 2)]
    turn = {"up": lambda x, y: (x, y), "down": lambda x, y: (x, c.size - y),
            "left": lambda x, y: (y, x), "right": lambda x, y: (c.size - y, x)}[direction]
    c.line([turn(x, y) for x, y in pts])


def draw_arrow_v_sub(c):
    _bar_arrow(c, "up")


def draw_arrow_v_add(c):
    _bar_arrow(c, "down")


def draw_arrow_h_sub(c):
    _bar_arrow(c, "left")


def draw_arrow_h_add(c):
    _bar_arrow(c, "right")


# The area panels' small buttons (on the white buttons, 16 and 20 pixels).
def _row_move(c, up):
    """Move the chosen row one place: an arrow with its shaft."""
    s = c.size
    h = s / 2
    f = (lambda y: y) if up else (lambda y: s - y)
    c.line([(h, f(12.5)), (h, f(3.5))])
    c.line([(h - 4, f(7.5)), (h, f(3.5)), (h + 4, f(7.5))])


def draw_row_up(c):
    _row_move(c, True)


def draw_row_down(c):
    _row_move(c, False)


def _offset(c, up):
    """Move the text within its area: the text's line and an arrow leaving it."""
    s = c.size
    h = s / 2
    f = (lambda y: y) if up else (lambda y: s - y)
    c.line([(3.5, f(s - 3.5)), (s - 3.5, f(s - 3.5))])
    c.line([(h, f(s - 7.5)), (h, f(3.5))], ACCENT)
    c.line([(h - 4.5, f(8)), (h, f(3.5)), (h + 4.5, f(8))], ACCENT)


def draw_offset_up(c):
    _offset(c, True)


def draw_offset_down(c):
    _offset(c, False)


def draw_plus(c):
    """One step more."""
    h = c.size / 2
    c.line([(h, 3.5), (h, c.size - 3.5)])
    c.line([(3.5, h), (c.size - 3.5, h)])


def draw_minus(c):
    """One step less."""
    h = c.size / 2
    c.line([(3.5, h), (c.size - 3.5, h)])


# name -> (shown size in pixels, drawing function)
ICONS = {
    "add.png": (24, draw_add),
    "cmbMore.png": (24, draw_cmb_more),
    "eye.png": (24, draw_eye),
    "eye_no.png": (24, draw_eye_no),
    "ok.png": (16, draw_ok),
    "close.png": (24, draw_close),
    "RndBtn.png": (32, draw_random),
    "ML.png": (24, draw_ml),
    "MLN.png": (24, draw_mln),
    "MR.png": (24, draw_mr),
    "MRN.png": (24, draw_mrn),
    "top_bottom.png": (24, draw_top_bottom),
    "left_right.png": (24, draw_left_right),
    "expand.png": (24, draw_expand),
    "zoom_in.png": (24, draw_zoom_in),
    "zoom_out.png": (24, draw_zoom_out),
    "zoom_actual.png": (24, draw_zoom_actual),
    "split.png": (24, draw_split),
    "expand_left.png": (24, draw_expand_left),
    "expand_right.png": (24, draw_expand_right),
    "expand_up.png": (24, draw_expand_up),
    "expand_down.png": (24, draw_expand_down),
    "delete.png": (24, draw_delete),
    "tb_list.png": (24, draw_tb_list),
    "tb_addarea.png": (24, draw_tb_addarea),
    "tb_template.png": (24, draw_tb_template),
    "tb_back.png": (24, draw_tb_back),
    "tb_settings.png": (24, draw_tb_settings),
    "tb_busy.png": (24, draw_tb_busy),
    "new.png": (28, draw_tbl_new),
    "folder.png": (28, draw_tbl_folder),
    "tb_Bold.png": (28, draw_tbl_bold),
    "tb_Italic.png": (28, draw_tbl_italic),
    "tb_Underline.png": (28, draw_tbl_underline),
    "clear.png": (28, draw_tbl_clear),
    "tb_Align-left.png": (28, draw_tbl_align_left),
    "tb_Align-center.png": (28, draw_tbl_align_center),
    "tb_Align-right.png": (28, draw_tbl_align_right),
    "tb_Align-top.png": (28, draw_tbl_align_top),
    "tb_Align-vc.png": (28, draw_tbl_align_vc),
    "tb_Align-bottom.png": (28, draw_tbl_align_bottom),
    "colWidthIncrease.png": (28, draw_tbl_col_inc),
    "rowHeightIncrease.png": (28, draw_tbl_row_inc),
    "colWidthDecrease.png": (28, draw_tbl_col_dec),
    "rowHeightDecrease.png": (28, draw_tbl_row_dec),
    "merge_table.png": (28, draw_tbl_merge),
    "unmerge.png": (28, draw_tbl_unmerge),
    "insert_col.png": (28, draw_tbl_insert_col),
    "insert_row.png": (28, draw_tbl_insert_row),
    "delete_column.png": (28, draw_tbl_delete_col),
    "delete_row.png": (28, draw_tbl_delete_row),
    "autoHeight.png": (28, draw_tbl_auto_height),
    "arrow-v-sub.png": (16, draw_arrow_v_sub),
    "arrow-v-add.png": (16, draw_arrow_v_add),
    "arrow-h-sub.png": (16, draw_arrow_h_sub),
    "arrow-h-add.png": (16, draw_arrow_h_add),
    "row_up.png": (16, draw_row_up),
    "row_down.png": (16, draw_row_down),
    "offset_up.png": (20, draw_offset_up),
    "offset_down.png": (20, draw_offset_down),
    "plus.png": (16, draw_plus),
    "minus.png": (16, draw_minus),
}


def render(name):
    size, fn = ICONS[name]
    c = Canvas(size)
    fn(c)
    return c.image()


def write_icons(folder):
    os.makedirs(folder, exist_ok=True)
    for name in sorted(ICONS):
        # no time stamps or text chunks: the same drawing gives the same file
        render(name).save(os.path.join(folder, name), format="PNG", optimize=True)


# ----------------------------------------------------------------------------- sheet


def write_sheet(folder, path):
    backgrounds = [("light", (255, 255, 255)), ("dark", (31, 35, 41))]
    zoom = 3
    names = sorted(ICONS, key=str.lower)
    cell = max(size for size, _ in ICONS.values()) * FILE_SCALE * zoom + 16
    label_w = 130
    row_h = cell + 4
    width = label_w + len(backgrounds) * (3 * cell)
    sheet = Image.new("RGB", (width, 30 + row_h * len(names)), (128, 128, 128))
    d = ImageDraw.Draw(sheet)
    fpath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    font = ImageFont.truetype(fpath, 12) if os.path.exists(fpath) else ImageFont.load_default()
    for b, (title, colour) in enumerate(backgrounds):
        x0 = label_w + b * 3 * cell
        d.rectangle([x0, 0, x0 + 3 * cell - 1, sheet.height], fill=colour)
        ink = (0, 0, 0) if b == 0 else (230, 230, 230)
        d.text((x0 + 6, 8), "%s: shown, file, x%d" % (title, zoom), fill=ink, font=font)
    for i, name in enumerate(names):
        y = 30 + i * row_h
        img = Image.open(os.path.join(folder, name)).convert("RGBA")
        shown = img.resize((img.width // FILE_SCALE, img.height // FILE_SCALE), Image.Resampling.BOX)
        big = img.resize((img.width * zoom, img.height * zoom), Image.Resampling.NEAREST)
        d.text((6, y + 4), "%s\n%dx%d" % (name, img.width, img.height), fill=(0, 0, 0), font=font)
        for b in range(len(backgrounds)):
            x0 = label_w + b * 3 * cell
            for j, pic in enumerate((shown, img, big)):
                sheet.paste(pic, (x0 + j * cell + 8, y + 4), pic)
    sheet.save(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--sheet")
    args = ap.parse_args()
    write_icons(args.out)
    if args.sheet:
        write_sheet(args.out, args.sheet)
        print(args.sheet)


if __name__ == "__main__":
    main()
