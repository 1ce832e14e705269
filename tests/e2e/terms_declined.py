#!/usr/bin/env python3
"""The terms declined at the first start, with the real program on a virtual X server.

A first start (no settings, an empty data folder; then settings of an earlier start whose
terms were never agreed; then a home of its own with nothing in it, where the program makes
its settings, data and cache folders itself) shows the terms, which take the keys at once (Page
Down scrolls them before any Tab); "Do not use" is reached by the keyboard (Tab from Agree) and
pressed. The program ends, and the settings folder and the data folder hold what they held
before the start: no project of the last run, no settings, nothing else; the empty home is left
empty, not one folder made.

usage: terms_declined.py <sorvane executable>
Needs DISPLAY (an X server) and xdotool; exits 77 (skipped) without them.
SORVANE_E2E_SHOTS=<folder> keeps a picture of the screen at each step.
"""
import os
import subprocess
import sys

import xprogram
from xprogram import say, xdotool


def shot(name):
    xprogram.shot("declined_", name)


def main():
    exe = xprogram.program_to_drive(__doc__)
    if exe is None:
        return 77
    failures = decline(exe, "1_empty")
    # settings kept from an earlier start whose terms were never agreed stay byte for byte
    xprogram.write_settings("[General]\nCommunicationMode=0\nlanguageIndex=3\n")
    failures += decline(exe, "2_earlier_settings")
    # a home of its own: the settings, data and cache folders are the program's to make
    home = os.path.join(os.environ["SORVANE_TEST_SANDBOX"], "fresh-home")
    os.makedirs(home)
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "SORVANE_DATA_DIR")}
    environment["HOME"] = home
    failures += decline(exe, "3_fresh_home", {"home": home}, environment)
    xprogram.check_output()
    return 1 if failures or xprogram.failures else 0


# the terms' text in the 1024 x 768 window, where Page Down shows; a blank part of the tool bar,
# its colour (#41b5ff, four bytes a pixel) dimmed while the terms are open
TERMS_TEXT = (170, 150, 680, 380)
BAR = (150, 4, 250, 8)
TOOL_BAR = bytes([0xff, 0xb5, 0x41])


def terms_drawn(window, text):
    """Whether the window shows the terms: text drawn over a dimmed tool bar."""
    return len(set(text[i:i + 3] for i in range(0, len(text), 4 * 97))) > 1 \
        and xprogram.look(window, BAR)[:3] != TOOL_BAR


def decline(exe, run, folders=None, environment=None):
    """Starts the program, declines the terms; the count of folders that changed."""
    sandbox = os.environ["SORVANE_TEST_SANDBOX"]
    if folders is None:
        folders = {"settings": os.environ["XDG_CONFIG_HOME"], "data": os.environ["SORVANE_DATA_DIR"]}
    before = {name: xprogram.tree(path) for name, path in folders.items()}

    program = xprogram.launch(exe, sandbox, environment)
    window = xprogram.main_window()
    if not window:
        xprogram.no_window(program, sandbox, "declined_" + run + "_")
    # the terms open over the editor page, with the window's first frame: the window has
    # drawn them once it answers and its picture stands still
    xdotool("windowfocus", "--sync", window)
    terms_shown = xprogram.until(window, lambda text: terms_drawn(window, text), TERMS_TEXT, 60)
    shot(run + "_1_terms")
    # the keys are in the terms from the start, before any Tab: Page Down scrolls them
    xdotool("key", "--window", window, "Next")
    scrolled = xprogram.changed(window, terms_shown, TERMS_TEXT, 10) is not None
    shot(run + "_1b_page_down")
    say(("PASS: " if scrolled else "FAIL: ") + "%s: Page Down scrolls the terms before any Tab" % run)
    xprogram.key(window, ["Prior"], TERMS_TEXT, 10)
    # the keys start on Agree; Tab goes to "Do not use", Space presses it
    xdotool("key", "--window", window, "Tab")
    xprogram.settled(window, None, 10)
    shot(run + "_2_out_of_use_focused")
    xdotool("key", "--window", window, "space")
    try:
        program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        shot(run + "_3_still_running")
        program.kill()
        say("FAIL: %s: the program did not end after the terms were declined" % run)
        return 1

    failures = 0 if scrolled else 1
    for name, path in folders.items():
        after = xprogram.tree(path)
        added = sorted(set(after) - set(before[name]))
        changed = sorted(k for k in before[name] if k in after and after[k] != before[name][k])
        removed = sorted(set(before[name]) - set(after))
        ok = not added and not changed and not removed
        say(("PASS: " if ok else "FAIL: ") + "%s: the %s folder is as it was before the start%s"
            % (run, name, "" if ok else " (written: %s, changed: %s, removed: %s)" % (added, changed, removed)))
        failures += 0 if ok else 1
    return failures


if __name__ == "__main__":
    sys.exit(main())
