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

# Where each step shows, as the window stands left to right (x, y, width, height): the parts of
# the screen each step waits on. (The screen's clocks, counters and animations are above them.)
MENU = (760, 40, 264, 120)        # the gear's menu, its first rows
PAGE = (0, 340, 1024, 205)        # under the screen: the tabs and the panel's first rows
CARD_LIST = (300, 250, 400, 150)  # under the card list's box: the list while it is open
HEIGHT_LIST = (300, 490, 400, 150)  # the same for the height list
KIND_LIST = (780, 80, 230, 420)   # the add-area list
CENTRE = (300, 325, 424, 200)     # the middle of the window, under the screen: a dialog
BAR = (150, 4, 250, 8)            # a blank part of the tool bar: dimmed under a dialog
TAB_BAR = (0, TAB_ROW_Y - 18, WINDOW_WIDTH, 36)
# the panel's first rows (below them the animation area's panel shows its effects moving)
PANEL = (0, 395, WINDOW_WIDTH, 150)
WITHIN = 30.0                     # seconds a step may take to show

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


def missed(what):
    """Says that a step did not show (the checks that follow tell what came of it), with a
    picture of the screen."""
    say("MISSED: %s did not show within %d s" % (what, WITHIN))
    shot("missed_" + "_".join(what.split()[:6]))


def click(window, at, region, what):
    """Clicks at a point of the window and waits until the region shows the step."""
    if xprogram.click(window, at, region, WITHIN) is None:
        missed(what)
        return False
    return True


def keys(window, pressed, region, what):
    """Presses keys and waits until the region shows them."""
    if xprogram.key(window, pressed, region, WITHIN, delay=40) is None:
        missed(what)
        return False
    return True


def kind_row(row):
    return (874, 60 + 32 * row)


def tab(slot):
    """The tab of the program (slot -1) or of an area, on its name's side, in the window as it
    is shown (tabs are at least 100 pixels wide; a longer name widens its tab, so later tabs are
    found from the one chosen before them)."""
    return xprogram.mirrored((100 * (slot + 2) - 70, TAB_ROW_Y), WINDOW_WIDTH)


def chosen_tab_end(old, new, x):
    """The window's column where the newly chosen tab ends on the reading side's far end: its
    face changes colour from the column clicked (x) to there (the panel below it changes
    elsewhere in the bar). old and new are pictures of the tab bar (the window's width, four
    bytes a pixel). The tabs follow one another to the right, or to the left in a right-to-left
    run."""
    size, bytes_per_line = 4, 4 * WINDOW_WIDTH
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


def pick(window, box, index, shown, what):
    """Opens a list of the settings page and takes its entry at index, by keys from the top
    (the pointer left where it is, over the list, would move the highlight); shown is where the
    open list shows."""
    if click(window, box, shown, "the %s list" % what):
        keys(window, ["Home"] + ["Down"] * index + ["Return"], shown, "the %s list closed" % what)


def prepare_screen(window):
    """The card that serves every sensor and a screen 64 pixels high, on the settings page."""
    click(window, GEAR, MENU, "the gear's menu")
    click(window, SETTINGS_ROW, PAGE, "the settings page")
    pick(window, CARD_BOX, CARD_WITH_SENSORS, CARD_LIST, "card")
    pick(window, HEIGHT_BOX, HEIGHT_64, HEIGHT_LIST, "height")
    shot("settings")
    click(window, BACK, PAGE, "the editor page")


def dimmed(window, plain):
    """Whether a dialog dims the window (its tool bar is not as plain shows it)."""
    return xprogram.look(window, BAR) != plain


def add_kinds(window, names, run):
    plain = xprogram.look(window, BAR)
    for name in names:
        row, _ = KINDS[name]
        click(window, ADD_AREA, KIND_LIST, "the add-area list")
        # the offer to divide the screen (where the areas can share it) and what is said of the
        # overlap, in turn: each declined or read with Escape
        before = xprogram.look(window, CENTRE)
        xdotool("mousemove", "--window", window, *xprogram.shown_at(window, kind_row(row)), "click", "1")
        shown = xprogram.until(window, lambda now: now != before and dimmed(window, plain), CENTRE, WITHIN)
        if shown is None:
            missed("%s: a dialog after the %s area was added" % (run, name))
        for _ in range(4):
            if shown is None or not dimmed(window, plain):
                break
            shown = xprogram.answer(window, ["Escape"], CENTRE, shown, within=WITHIN)
        if xprogram.until(window, lambda now: now == plain, BAR, WITHIN) is None:
            missed("%s: the window without a dialog after the %s area was added" % (run, name))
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
    program, window = start(exe, sandbox, PAGE)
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
    program, window = start(exe, sandbox, PAGE)
    shot("%s_started" % run)
    # (a tab is where the window shows it: not mirrored again)
    if xprogram.click_shown(window, tab(-1), PAGE, WITHIN) is None:
        missed("%s: the program's panel" % run)
    answered = []
    at = tab(0)
    for slot, kind in enumerate(["caption"] + names):
        before = xprogram.look(window, TAB_BAR)
        began = time.monotonic()
        # (the whole frame on the screen, not the first of its parts)
        after = xprogram.click_shown(window, at, TAB_BAR, 10)
        took = time.monotonic() - began
        if after is not None:
            answered.append(kind)
            end = chosen_tab_end(before, after, at[0])
            # the next tab: 30 pixels into it, past the one just chosen
            step = -30 if xprogram.RIGHT_TO_LEFT else 30
            at = (end + step, TAB_ROW_Y) if end is not None else tab(slot + 1)
        else:
            at = tab(slot + 1)
            say("FAIL: %s: the window did not show the %s area's tab as chosen within 10 s" % (run, kind))
        # the panel is laid out and drawn
        if xprogram.settled(window, PANEL, WITHIN) is None:
            missed("%s: the %s area's panel, settled," % (run, kind))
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
