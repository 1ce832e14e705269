#!/usr/bin/env python3
"""A large table, with the real program on a virtual X server.

A workbook of 2 000 rows x 4 columns whose cells wrap is imported through the table editor
of a new Form (sheet) area; the editor either takes every row or says at once how many it
imported, and those are the rows it holds (its message is read as a screen reader reads
it). The project of the last run then holds those rows; the program is stopped and started
again, and every one of those rows is still there, on the disk, with nothing kept aside and
nothing cut on reading.

usage: table_reopen.py <sorvane executable>
Needs DISPLAY (an X server), xdotool, python3-openpyxl, dbus-run-session, at-spi2-core and
python3-dbus; exits 77 (skipped) without them.
SORVANE_E2E_SHOTS=<folder> keeps a picture of the screen at each step.
"""
import base64
import glob
import json
import os
import re
import signal
import struct
import subprocess
import sys
import time
import zlib

import xprogram
from xprogram import check, say, start, window_named, window_texts, xdotool

# Where the controls are in the 1024 x 768 main window (the editor page of a new project).
ADD_AREA = xprogram.ADD_AREA  # the tool bar's "add area" button
SHEET_KIND = (835, 319)     # the "Form" row of the area kinds
SPLIT_SIDE_BY_SIDE = (437, 299)  # the screen divided among the areas: side by side
FORM_TAB = (222, 385)       # the Form area's tab
EDIT_SHEET = (100, 427)     # the sheet panel's "Edit sheet"
# In the table editor (its own window, 750 x 500): the format bar's second button.
OPEN_WORKBOOK = (70, 32)

ROWS, COLS = 2000, 4
SAVE_WITHIN = 40.0          # seconds the autosave may take (30 s at most) plus the import
SEPARATOR = "-K)H(V-"


def shot(name):
    xprogram.shot("table_", name)


def click(window, at):
    at = xprogram.shown_at(window, at)
    xdotool("mousemove", "--window", window, at[0], at[1], "click", "1")
    time.sleep(0.5)
    xprogram.watch_output()


def table_rows(path):
    """Rows of every sheet table in the project file (the packed field of sheet items)."""
    try:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        return None
    found = []

    def walk(value):
        if isinstance(value, dict):
            for v in value.values():
                walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)
        elif isinstance(value, str) and SEPARATOR in value:
            for field in value.split(SEPARATOR):
                if len(field) < 16:
                    continue
                try:
                    raw = base64.b64decode(field, validate=True)
                    (length,) = struct.unpack(">I", raw[:4])
                    table = json.loads(zlib.decompress(raw[4:]))
                except Exception:
                    continue
                if isinstance(table, dict) and "rowHeights" in table:
                    heights = table["rowHeights"]
                    found.append((len(heights.split(",")) if heights else 0, table))
    walk(document)
    return found


def write_workbook(path):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    words = "Line of words that wrap in a narrow column"
    for r in range(1, ROWS + 1):
        for c in range(1, COLS + 1):
            ws.cell(row=r, column=c, value="R%d C%d %s" % (r, c, words))
    wb.save(path)


def main():
    exe = xprogram.program_to_drive(__doc__)
    if exe is None or not xprogram.read_aloud():
        return 77
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        say("SKIP: needs python3-openpyxl")
        return 77
    sandbox = os.environ["SORVANE_TEST_SANDBOX"]
    data = os.environ["SORVANE_DATA_DIR"]
    last_run = os.path.join(data, "default.prjg")
    xprogram.write_settings("[General]\nisAgreeStateMent=1\n")
    workbook = os.path.join(sandbox, "big.xlsx")
    write_workbook(workbook)

    # 1. a Form area, its table editor, the workbook
    program, window = start(exe, sandbox)
    xprogram.listen()
    shot("1_started")
    click(window, ADD_AREA)
    time.sleep(0.8)
    shot("2_kinds")
    click(window, SHEET_KIND)
    time.sleep(1.0)
    click(window, SPLIT_SIDE_BY_SIDE)
    time.sleep(1.0)
    click(window, FORM_TAB)
    time.sleep(1.0)
    shot("3_sheet_area")
    click(window, EDIT_SHEET)
    title = "^%s$" % xprogram.translated("KAVTableDialog", "TableEdit")
    editor = window_named(title)
    check(bool(editor), "the table editor opened")
    if not editor:
        program.kill()
        return 1
    time.sleep(1.0)
    shot("4_editor")
    click(editor, OPEN_WORKBOOK)
    chooser = window_named("^Open$", 20)
    check(bool(chooser), "the file chooser opened")
    time.sleep(1.0)
    shot("5_chooser")
    xdotool("windowfocus", "--sync", chooser)
    xdotool("type", "--delay", "5", workbook)
    xdotool("key", "Return")
    # the import, and what the editor says of it
    said = ""
    began = time.monotonic()
    while time.monotonic() - began < 120:
        box = xdotool("search", "--onlyvisible", "--name", "^Info$")
        if box:
            time.sleep(1.5)
            shot("6_import_message")
            said = " ".join(window_texts("Info"))
            xdotool("windowfocus", "--sync", box.split("\n")[-1])
            xdotool("key", "Return")
            break
        rows = table_rows(last_run)
        if rows and rows[0][0] > 100:
            # the table is saved: a message, when there is one, is up by now or soon
            began = min(began, time.monotonic() - 115)
        time.sleep(0.5)
    shot("7_imported")
    xdotool("windowfocus", "--sync", editor)
    xdotool("key", "Escape")
    time.sleep(1.0)
    check(not xdotool("search", "--onlyvisible", "--name", title), "the table editor closed")
    shot("8_editor_closed")

    # 2. the project of the last run holds the table
    imported = None
    began = time.monotonic()
    while time.monotonic() - began < SAVE_WITHIN:
        rows = table_rows(last_run)
        if rows and rows[0][0] > 100:
            imported = rows[0][0]
            break
        time.sleep(0.5)
    check(imported is not None, "the project of the last run holds the imported table (%s rows)" % imported)
    # a cut import says how many rows it kept, and those are the rows the table holds
    cut = xprogram.translated("KAVTableModel", "The worksheet %1 of %2 is larger than a sheet can show; only its "
                              "first %3 rows and %4 columns were imported.", "\x03", "\x04", "\x01", "\x02")
    kept = re.search(re.escape(cut).replace("\x01", r"(\d+)").replace("\x02", r"\d+")
                     .replace("\x03", ".*").replace("\x04", ".*"), said)
    check(imported == ROWS and not kept or kept and int(kept.group(1)) == imported,
          "every row was imported, or the editor said how many it kept (%s rows; said: %s)"
          % (imported, said or "nothing"))
    program.send_signal(signal.SIGTERM)
    try:
        program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait(timeout=30)

    # 3. started again: every row is back, and nothing was cut, set aside or rewritten
    program, window = start(exe, sandbox)
    time.sleep(5)  # longer than the autosave's quiet time: a rewrite would have come
    shot("9_restarted")
    rows = table_rows(last_run)
    check(rows and rows[0][0] == imported, "after the restart the project still holds %s rows (%s)"
          % (imported, rows[0][0] if rows else None))
    check(not glob.glob(os.path.join(data, "default.before-*")), "nothing was kept aside: nothing changed on reading")
    program.kill()
    program.wait(timeout=30)

    return xprogram.summary()


if __name__ == "__main__":
    sys.exit(main())
