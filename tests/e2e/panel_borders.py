#!/usr/bin/env python3
"""Every area kind's panel with its border on, with the real program on a virtual X server.

A returning operator chooses a controller card that serves every sensor, then adds each kind
the add-area list offers, in seven parts (a program holds eight areas, and the Modbus slave
cannot share a screen with the Modbus and eight-in-one sensors), one part a run. The project
of the last run then holds every area with its border on, as a project saved with borders
does, and at the next start each area's tab is clicked in turn: the window answers every click
by showing the area's panel, and the program prints no warning (a layout loop ends the run at
once). In the run's language (SORVANE_E2E_LANGUAGE): in Arabic the window is mirrored.

usage: panel_borders.py <sorvane executable> [part: 1 to 7, all when left out]
Needs DISPLAY (an X server) and xdotool; exits 77 (skipped) without them.
SORVANE_E2E_SHOTS=<folder> keeps a picture of the screen at each step.
"""
import json
import os
import signal
import subprocess
import sys
import time

import xprogram
from xprogram import check, say, start, xdotool

# Where the controls are in the 1024 x 768 main window, left to right (a right-to-left run
# mirrors them, as the window is).
GEAR = (1002, 16)
SETTINGS_ROW = (834, 61)     # first row of the gear's menu
CARD_BOX = (534, 224)        # the settings page's card list
HEIGHT_BOX = (534, 464)      # its screen height list (8, 16, 24 …)
BACK = (49, 64)              # the settings page's Back
ADD_AREA = xprogram.ADD_AREA
TAB_ROW_Y = 383              # the program's and areas' tabs, from the reading side's edge
WINDOW_WIDTH = 1024

# A card whose extension modules serve every sensor kind (its place in the card list), and
# a screen tall enough for the counter's two lines (64, the eighth height of the list).
CARD_WITH_SENSORS = 19
HEIGHT_64 = 7

# The add-area list's rows with that card: the row's place and the area type it adds.
KINDS = {
    "picture": (1, 1), "dial": (2, 2), "date": (3, 3), "lunar calendar": (4, 8), "timer": (5, 5),
    "temperature and humidity": (6, 11), "counter": (7, 11), "stopwatch": (8, 11),
    "Modbus": (9, 11), "eight-in-one": (10, 11), "Modbus slave": (11, 11),
    "video": (12, 4), "animation": (13, 7), "table": (14, 9),
}
# Seven parts, each in a project of its own (the Modbus slave cannot share a screen with the
# Modbus and eight-in-one sensors), so that each run stays short.
ROUNDS = [
    ["picture", "dial"],
    ["date", "lunar calendar"],
    ["timer", "Modbus"],
    ["eight-in-one", "counter"],
    ["table", "video"],
    ["animation", "temperature and humidity"],
    ["stopwatch", "Modbus slave"],
]
BORDER_ON = "lace-lace/01001004.bmp-0-2"
FIELD = "-K)H(V-"
SAVE_WITHIN = 45.0           # seconds the project of the last run may take to hold the areas


def shot(name):
    xprogram.shot("borders_", name)


def click(window, at, settle=0.8):
    xprogram.click(window, at, settle)


def kind_row(row):
    return (874, 60 + 32 * row)


def tab(slot):
    """The tab of the program (slot -1) or of an area, on its name's side, in the window as it
    is shown (tabs are at least 100 pixels wide; a longer name widens its tab, so later tabs are
    found from the one chosen before them)."""
    return xprogram.mirrored((100 * (slot + 2) - 70, TAB_ROW_Y), WINDOW_WIDTH)


def window_left(window):
    """The window's left edge on the screen."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                              capture_output=True, text=True, timeout=30).stdout
    values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    return int(values.get("X", 0))


def tab_bar():
    """The pixels of the tab bar as the screen shows them (rows of an xwd dump of the screen),
    the length of a row and of a pixel in bytes."""
    dump = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, timeout=30).stdout
    field = lambda n: int.from_bytes(dump[4 * n:4 * n + 4], "big")
    header, bits_per_pixel, bytes_per_line, colours = field(0), field(11), field(12), field(19)
    top = header + 12 * colours + bytes_per_line * (TAB_ROW_Y - 18)
    return dump[top:top + bytes_per_line * 36], bytes_per_line, bits_per_pixel // 8


def chosen_tab_end(before, after, x):
    """The screen column where the newly chosen tab ends on the reading side's far end: its face
    changes colour from the column clicked (x) to there (the panel below it changes elsewhere
    in the bar). The tabs follow one another to the right, or to the left in a right-to-left run."""
    (old, bytes_per_line, size), (new, _, _) = before, after
    step = -1 if xprogram.RIGHT_TO_LEFT else 1
    # the tab's middle rows only: the bar's first and last rows touch what is above and below
    middle = range(10, len(new) // bytes_per_line - 10)

    def changed(column):
        if not 0 <= column < bytes_per_line // size:
            return False
        at = [row * bytes_per_line + size * column for row in middle]
        return any(new[i:i + size] != old[i:i + size] for i in at)
    if not changed(x):
        return None
    while changed(x + step):
        x += step
    return x


def current_program(path):
    """The current screen's first program of the project file, or None."""
    try:
        with open(path, encoding="utf-8") as f:
            project = json.load(f)
        group = project[0]
        return group, group["screens"][group["curIndex"]]["Screen"]["Program"][0]
    except (OSError, ValueError, LookupError, TypeError):
        return None


def area_types(path):
    found = current_program(path)
    if found is None:
        return None
    return [int(rect["para"].split(FIELD)[0]) for rect in found[1]["Rect"]]


def pick(window, box, index):
    """Opens a list of the settings page and takes its entry at index, by keys from the top
    (the pointer left where it is, over the list, would move the highlight)."""
    click(window, box, 1.2)
    xdotool("key", "--delay", "40", "Home")
    if index:
        xdotool("key", "--delay", "40", *(["Down"] * index))
    xdotool("key", "Return")
    time.sleep(0.8)


def prepare_screen(window):
    """The card that serves every sensor and a screen 64 pixels high, on the settings page."""
    click(window, GEAR)
    click(window, SETTINGS_ROW, 1.5)
    pick(window, CARD_BOX, CARD_WITH_SENSORS)
    pick(window, HEIGHT_BOX, HEIGHT_64)
    shot("settings")
    click(window, BACK, 1.5)


def add_kinds(window, names, run):
    for name in names:
        row, _ = KINDS[name]
        click(window, ADD_AREA)
        click(window, kind_row(row), 1.2)
        # the offer to divide the screen, then what is said of the overlap: declined, read
        xdotool("key", "Escape")
        time.sleep(0.6)
        xdotool("key", "Escape")
        time.sleep(0.6)
        shot("%s_added_%s" % (run, name.replace(" ", "_")))


def stop(program):
    program.send_signal(signal.SIGTERM)
    try:
        program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait(timeout=30)


def borders_on(path):
    """Every area of the current program gets its border on, as a saved project holds it."""
    group, program = current_program(path)
    for rect in program["Rect"]:
        fields = rect["para"].split(FIELD)
        fields[2] = BORDER_ON
        rect["para"] = FIELD.join(fields)
    with open(path, "w", encoding="utf-8") as f:
        json.dump([group], f, ensure_ascii=False, indent=4)


def round_of(exe, sandbox, names, run):
    last_run = os.path.join(os.environ["SORVANE_DATA_DIR"], "default.prjg")
    if os.path.exists(last_run):
        os.remove(last_run)  # a new project for this round
    program, window = start(exe, sandbox)
    prepare_screen(window)
    add_kinds(window, names, run)
    want = [0] + [KINDS[name][1] for name in names]
    began = time.monotonic()
    while time.monotonic() - began < SAVE_WITHIN and area_types(last_run) != want:
        xprogram.watch_output()
        time.sleep(0.5)
    got = area_types(last_run)
    check(got == want, "%s: the program holds an area of each kind added (%s, %s wanted)" % (run, got, want))
    stop(program)
    if got != want:
        return
    borders_on(last_run)

    # the next start: each area's tab clicked, its panel shown with the border on
    program, window = start(exe, sandbox)
    shot("%s_started" % run)
    # (a tab is where the window shows it: not mirrored again)
    xprogram.click_shown(window, tab(-1), 0.8)
    answered = []
    at = tab(0)
    for slot, kind in enumerate(["caption"] + names):
        before = tab_bar()
        xdotool("mousemove", "--window", window, *at, "click", "1")
        began = time.monotonic()
        after = before
        while time.monotonic() - began < 10 and after == before:
            xprogram.watch_output()
            time.sleep(0.1)
            after = tab_bar()
        took = time.monotonic() - began
        if after != before:
            answered.append(kind)
            time.sleep(0.5)  # the whole frame on the screen, not the first of its parts
            after = tab_bar()
            offset = window_left(window)
            end = chosen_tab_end(before, after, at[0] + offset)
            # the next tab: 30 pixels into it, past the one just chosen
            step = -30 if xprogram.RIGHT_TO_LEFT else 30
            at = (end - offset + step, TAB_ROW_Y) if end is not None else tab(slot + 1)
        else:
            at = tab(slot + 1)
            say("FAIL: %s: the window did not show the %s area's tab as chosen within 10 s" % (run, kind))
        time.sleep(0.8)  # the panel is laid out and drawn
        xprogram.watch_output()
        shot("%s_panel_%d_%s" % (run, slot, kind.replace(" ", "_")))
        say("%s: %s shown after %.2f s" % (run, kind, took))
    check(len(answered) == len(names) + 1, "%s: the window answered every tab with its panel (%s)" % (run, ", ".join(answered)))
    check(program.poll() is None, "%s: the program still runs" % run)
    stop(program)


def main():
    exe = xprogram.program_to_drive(__doc__)
    if exe is None:
        return 77
    sandbox = os.environ["SORVANE_TEST_SANDBOX"]
    xprogram.write_settings("[General]\nisAgreeStateMent=1\n")
    rounds = [int(sys.argv[2])] if len(sys.argv) > 2 else range(1, len(ROUNDS) + 1)
    for n in rounds:
        round_of(exe, sandbox, ROUNDS[n - 1], "round%d" % n)
    return xprogram.summary()


if __name__ == "__main__":
    sys.exit(main())
