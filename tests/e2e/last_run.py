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
import shutil
import signal
import subprocess
import sys
import time

# Where the controls are in the 1024 x 768 main window (the editor page of a new project).
CAPTION_EDIT = (971, 444)   # "Edit" beside the caption list
CAPTION_ADD = (971, 418)    # "Add" beside the caption list
EDITOR_FIELD = (261, 460)   # the text field of the caption editor popup
EDITOR_SAVE = (299, 538)    # its "Save"

SAVE_WITHIN = 30.0          # seconds an edit may take to reach the project of the last run

failures = []
passes = []


def say(text):
    print(text, flush=True)


def xdotool(*args, timeout=60):
    out = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                         timeout=timeout)
    return out.stdout.strip()


def shot(name):
    folder = os.environ.get("SORVANE_E2E_SHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    png = os.path.join(folder, "lastrun_" + name + ".png")
    xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, timeout=30).stdout
    subprocess.run(["convert", "xwd:-", png], input=xwd, timeout=30)


def start(exe, sandbox):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(sandbox, "program.log"), "ab")
    program = subprocess.Popen([exe], cwd=sandbox, env=env, stdout=log, stderr=log)
    window = xdotool("search", "--sync", "--onlyvisible", "--name", "^sorvane$").split("\n")[0]
    if not window:
        raise SystemExit("FAIL: the main window did not appear")
    time.sleep(2)  # the editor page settles
    xdotool("windowfocus", "--sync", window)
    return program, window


def click(window, at):
    xdotool("mousemove", "--window", window, at[0], at[1], "click", "1")
    time.sleep(0.4)


def type_caption(window, button, text):
    click(window, button)
    time.sleep(0.6)
    click(window, EDITOR_FIELD)
    xdotool("type", "--delay", "25", text)
    time.sleep(0.3)
    click(window, EDITOR_SAVE)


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


def check(condition, text):
    say(("PASS: " if condition else "FAIL: ") + text)
    (passes if condition else failures).append(text)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    exe = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        say("SKIP: needs an X server and xdotool")
        return 77
    sandbox = os.environ["SORVANE_TEST_SANDBOX"]
    data = os.environ["SORVANE_DATA_DIR"]
    last_run = os.path.join(data, "default.prjg")
    # A returning operator: the service agreement is accepted.
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "morvel")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Sorvane.conf"), "w") as f:
        f.write("[General]\nisAgreeStateMent=1\n")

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
        say("%d passed, %d failed" % (len(passes), len(failures)))
        return 1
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

    say("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
