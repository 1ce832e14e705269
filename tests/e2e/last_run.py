#!/usr/bin/env python3
"""The project of the last run, with the real program on a virtual X server.

An edit typed into the window reaches the project of the last run within 30 s, without
the window losing activation; the program is then killed (SIGKILL), started again, and a
second edit saved by the restarted program holds the first as well. Last, a project of
the last run cut to half its size is set aside at the next start, beside the new one.

usage: last_run.py <sorvane executable>
Needs DISPLAY (an X server) and xdotool; exits 77 (skipped) without them.
SORVANE_E2E_SHOTS=<folder> keeps a picture of the screen at each step.
"""
import glob
import json
import os
import signal
import sys
import time

import xprogram
from xprogram import check, start, xdotool

# Where the controls are in the 1024 x 768 main window (the editor page of a new project).
CAPTION_EDIT = (971, 444)   # "Edit" beside the caption list
CAPTION_ADD = (971, 418)    # "Add" beside the caption list
# The caption editor popup opens at the window's left in either reading direction; its buttons
# follow the reading side, "Save" last: where they are shown, not mirrored again.
EDITOR_FIELD = (261, 460)   # the text field of the caption editor popup
EDITOR_SAVE = (60, 538) if xprogram.RIGHT_TO_LEFT else (299, 538)    # its "Save"

SAVE_WITHIN = 30.0          # seconds an edit may take to reach the project of the last run


def shot(name):
    xprogram.shot("lastrun_", name)


def click(window, at):
    click_shown(window, xprogram.shown_at(window, at))


def click_shown(window, at):
    xdotool("mousemove", "--window", window, at[0], at[1], "click", "1")
    time.sleep(0.4)
    xprogram.watch_output()


def type_caption(window, button, text):
    click(window, button)
    time.sleep(0.6)
    shot("caption_editor")
    click_shown(window, EDITOR_FIELD)
    xdotool("type", "--delay", "25", text)
    time.sleep(0.3)
    click_shown(window, EDITOR_SAVE)


def wait_for_text(path, texts, seconds):
    """Seconds until the file holds every text, or None."""
    began = time.monotonic()
    while time.monotonic() - began < seconds:
        try:
            with open(path, "rb") as f:
                data = f.read()
            if all(t.encode() in data for t in texts):
                return time.monotonic() - began
        except OSError:
            pass
        time.sleep(0.25)
    return None


def kill(program):
    program.send_signal(signal.SIGKILL)
    program.wait(timeout=30)


def main():
    exe = xprogram.program_to_drive(__doc__)
    if exe is None:
        return 77
    sandbox = os.environ["SORVANE_TEST_SANDBOX"]
    data = os.environ["SORVANE_DATA_DIR"]
    last_run = os.path.join(data, "default.prjg")
    # A returning operator: the service agreement is accepted.
    xprogram.write_settings("[General]\nisAgreeStateMent=1\n")

    first, second = "Kept after a crash 4711", "Typed after the restart 0815"

    # 1. an edit, then a kill
    program, window = start(exe, sandbox)
    shot("1_started")
    type_caption(window, CAPTION_EDIT, first)
    shot("2_edited")
    took = wait_for_text(last_run, [first], SAVE_WITHIN)
    check(took is not None, "the edit is in the project of the last run within %d s%s"
          % (SAVE_WITHIN, "" if took is None else " (after %.1f s)" % took))
    kill(program)
    try:
        with open(last_run, encoding="utf-8") as f:
            json.load(f)
        whole = True
    except (OSError, ValueError):
        whole = False
    check(whole, "the project of the last run is whole JSON after the kill")

    # 2. the restarted program holds the edit: what it saves next carries it too
    program, window = start(exe, sandbox)
    shot("3_restarted")
    check(not glob.glob(os.path.join(data, "default.unreadable-*")), "nothing was set aside")
    type_caption(window, CAPTION_ADD, second)
    took = wait_for_text(last_run, [first, second], SAVE_WITHIN)
    check(took is not None, "the restarted program saved its own edit with the first one")
    shot("4_second_edit")
    kill(program)

    # 3. a damaged project of the last run is set aside at the start, never written over
    if not os.path.isfile(last_run):
        check(False, "a project of the last run to damage")
        return xprogram.summary()
    with open(last_run, "rb") as f:
        whole_bytes = f.read()
    with open(last_run, "wb") as f:
        f.write(whole_bytes[: len(whole_bytes) // 2])
    program, window = start(exe, sandbox)
    time.sleep(1)
    shot("5_damaged_start")
    aside = glob.glob(os.path.join(data, "default.unreadable-*.prjg"))
    check(len(aside) == 1, "the damaged project was set aside: %s" % [os.path.basename(a) for a in aside])
    if aside:
        with open(aside[0], "rb") as f:
            check(f.read() == whole_bytes[: len(whole_bytes) // 2], "it was set aside as it was")
    kill(program)

    return xprogram.summary()


if __name__ == "__main__":
    sys.exit(main())
